/*
 * Builds the report files that the summary tests read: an OLE compound document through libgsf and
 * a ZIP package through libzip, each with optional metadata. WriteCompoundFile always writes a
 * small Contents stream and, when a Summary is given, a summary stream holding its five strings.
 * WriteWorkbook always writes a content-types part and, optionally, a core-properties part whose
 * text CoreXml builds from the same Summary. A failure to open, add to or close a ZIP package, or
 * to open the compound file for writing, raises std::runtime_error naming the path or part.
 */
#include "tests/components/ReportFiles.h"

#include <stdexcept>

#include <gsf/gsf.h>
#include <zip.h>

namespace ovisto::components::testing {

namespace {

// The name is duplicated and the GValue allocated on the heap because gsf_doc_meta_data_insert
// keeps both inside the metadata, so neither is freed here.
void Insert(GsfDocMetaData* meta, const char* name, const std::string& value) {
  GValue* holder = g_new0(GValue, 1);
  g_value_init(holder, G_TYPE_STRING);
  g_value_set_string(holder, value.c_str());
  gsf_doc_meta_data_insert(meta, g_strdup(name), holder);
}

}  // namespace

void WriteCompoundFile(const std::string& path, const std::optional<Summary>& summary) {
  // libgsf must be initialised before any of its objects are created.
  gsf_init();
  GError* error = nullptr;
  GsfOutput* output = gsf_output_stdio_new(path.c_str(), &error);
  if (output == nullptr) throw std::runtime_error("cannot write " + path);
  GsfOutfile* storage = gsf_outfile_msole_new(output);
  GsfOutput* contents = gsf_outfile_new_child(storage, "Contents", FALSE);
  // Six bytes, the length of the literal without its terminating null.
  gsf_output_write(contents, 6, reinterpret_cast<const guint8*>("report"));
  gsf_output_close(contents);
  g_object_unref(contents);
  if (summary) {
    // The \005 prefix byte is part of the standard stream name under which readers look for
    // summary properties.
    GsfOutput* stream = gsf_outfile_new_child(storage, "\005SummaryInformation", FALSE);
    GsfDocMetaData* meta = gsf_doc_meta_data_new();
    Insert(meta, GSF_META_NAME_TITLE, summary->title);
    Insert(meta, GSF_META_NAME_SUBJECT, summary->subject);
    Insert(meta, GSF_META_NAME_CREATOR, summary->author);
    Insert(meta, GSF_META_NAME_KEYWORDS, summary->keywords);
    Insert(meta, GSF_META_NAME_DESCRIPTION, summary->comments);
    // Serialises the properties into the stream. FALSE selects the plain summary property set
    // rather than the document-summary one.
    gsf_doc_meta_data_write_to_msole(meta, stream, FALSE);
    g_object_unref(meta);
    gsf_output_close(stream);
    g_object_unref(stream);
  }
  // Closing the outfile writes the compound directory. Each child has already been closed above,
  // before the storage is finished.
  gsf_output_close(GSF_OUTPUT(storage));
  g_object_unref(storage);
  // The stdio output is released last, after the storage that wrapped it.
  g_object_unref(output);
}

void WriteWorkbook(const std::string& path, const std::optional<std::string>& coreXml) {
  int code = 0;
  // ZIP_TRUNCATE replaces any earlier package at the same path, so a test loop can reuse one file
  // name.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) throw std::runtime_error("cannot write " + path);
  static const std::string kTypes =
      "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
      "content-types\"/>";
  // With freep 0 the buffer is neither copied nor freed, and libzip reads it only at zip_close.
  // text must therefore outlive that call: kTypes is static and coreXml belongs to the caller.
  const auto add = [archive](const char* name, const std::string& text) {
    zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
    // If adding fails, the source is still owned here and must be freed. zip_source_free accepts
    // null, which covers the case where no source was made.
    if (source == nullptr || zip_file_add(archive, name, source, ZIP_FL_OVERWRITE) < 0) {
      zip_source_free(source);
      throw std::runtime_error("cannot add " + std::string(name));
    }
  };
  add("[Content_Types].xml", kTypes);
  if (coreXml) add("docProps/core.xml", *coreXml);
  // The parts are only read and written to disk here, so errors from the buffered data show up at
  // this call.
  if (zip_close(archive) != 0) throw std::runtime_error("cannot close " + path);
}

// Values are pasted in without escaping, so the summary tests can put raw markup and entities into
// the part.
std::string CoreXml(const Summary& summary) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
         "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
         "<dc:title>" +
         summary.title + "</dc:title><dc:subject>" + summary.subject + "</dc:subject><dc:creator>" +
         summary.author + "</dc:creator><cp:keywords>" + summary.keywords +
         "</cp:keywords><dc:description>" + summary.comments +
         "</dc:description></cp:coreProperties>";
}

}  // namespace ovisto::components::testing
