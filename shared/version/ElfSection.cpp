/*
 * Reads one named section's bytes from a 32- or 64-bit ELF file in the host's byte order, without
 * loading the whole file. ReadElfSection checks the file type, the ELF magic and the byte order,
 * then picks the header types. FindSection locates the section-name table and scans the section
 * headers, and Reader bounds every read by the file size. A malformed file, or one without the
 * section, gives an empty result; only a regular file that cannot be opened throws.
 */
#include "shared/version/ElfSection.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include <elf.h>

namespace ovisto {
namespace {

// Sections we read are small; anything larger means a damaged or foreign file.
constexpr std::uint64_t kMaxSectionSize = 16u << 20;

class Reader {
 public:
  explicit Reader(std::ifstream& stream, std::uint64_t fileSize)
      : stream_(stream), fileSize_(fileSize) {}

  bool Read(std::uint64_t offset, void* target, std::uint64_t size) {
    // The check is written as a subtraction so that offset + size cannot overflow: offset 90 with
    // size 20 in a 100-byte file fails because 20 > 10.
    if (offset > fileSize_ || size > fileSize_ - offset) return false;
    stream_.seekg(static_cast<std::streamoff>(offset));
    stream_.read(static_cast<char*>(target), static_cast<std::streamsize>(size));
    return static_cast<bool>(stream_);
  }

 private:
  std::ifstream& stream_;
  std::uint64_t fileSize_;
};

template <typename Ehdr, typename Shdr>
std::optional<std::string> FindSection(Reader& reader, std::string_view sectionName) {
  Ehdr header;
  // A section-header size other than the struct's is a layout this reader cannot index.
  if (!reader.Read(0, &header, sizeof header) || header.e_shentsize != sizeof(Shdr)) {
    return std::nullopt;
  }
  auto sectionAt = [&](std::uint64_t index) -> std::optional<Shdr> {
    Shdr section;
    if (!reader.Read(header.e_shoff + index * sizeof(Shdr), &section, sizeof section)) {
      return std::nullopt;
    }
    return section;
  };
  std::uint64_t count = header.e_shnum;
  std::uint64_t namesIndex = header.e_shstrndx;
  if (header.e_shoff == 0) return std::nullopt;
  // A zero e_shnum means the real count is in section 0's sh_size, and SHN_XINDEX means the name
  // table's index is in its sh_link.
  if (count == 0 || namesIndex == SHN_XINDEX) {  // more sections than the header can count
    const auto first = sectionAt(0);
    if (!first) return std::nullopt;
    if (count == 0) count = first->sh_size;
    if (namesIndex == SHN_XINDEX) namesIndex = first->sh_link;
  }
  // An index past the section count cannot name the string table.
  if (namesIndex >= count) return std::nullopt;
  const auto names = sectionAt(namesIndex);
  if (!names || names->sh_size > kMaxSectionSize) return std::nullopt;
  std::string nameTable(names->sh_size, '\0');
  if (!reader.Read(names->sh_offset, nameTable.data(), nameTable.size())) return std::nullopt;

  for (std::uint64_t index = 0; index < count; ++index) {
    const auto section = sectionAt(index);
    if (!section) return std::nullopt;
    // A name offset outside the table is skipped rather than read past its end.
    if (section->sh_name >= nameTable.size()) continue;
    // std::string keeps a final zero after its data, so a name running to the end of the table
    // still stops there.
    if (std::string_view(nameTable.c_str() + section->sh_name) != sectionName) continue;
    // The first section with the name decides the result: a NOBITS section has no bytes in the
    // file, so it, like an oversize one, yields nothing and no later match is tried.
    if (section->sh_type == SHT_NOBITS || section->sh_size > kMaxSectionSize) return std::nullopt;
    std::string content(section->sh_size, '\0');
    if (!reader.Read(section->sh_offset, content.data(), content.size())) return std::nullopt;
    return content;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadElfSection(const std::filesystem::path& file,
                                          std::string_view sectionName) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  const std::uint64_t size = std::filesystem::file_size(file, error);
  if (error) return std::nullopt;
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    throw std::system_error(errno, std::generic_category(), "cannot open " + file.string());
  }
  Reader reader(stream, size);
  unsigned char ident[EI_NIDENT];
  if (!reader.Read(0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0) {
    return std::nullopt;
  }
  // Headers are read into the host's own structs without byte swapping, so a file of the other
  // byte order is not read.
  const unsigned char hostOrder =
      __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
  if (ident[EI_DATA] != hostOrder) return std::nullopt;
  if (ident[EI_CLASS] == ELFCLASS64)
    return FindSection<Elf64_Ehdr, Elf64_Shdr>(reader, sectionName);
  if (ident[EI_CLASS] == ELFCLASS32)
    return FindSection<Elf32_Ehdr, Elf32_Shdr>(reader, sectionName);
  return std::nullopt;
}

}  // namespace ovisto
