/*
 * Reads the summary properties of report files in two ways: compound documents through libgsf's
 * OLE2 reader, and Office Open XML packages by reading "docProps/core.xml" with libzip and
 * searching its text for tags. Every failure goes through Fail, which throws ESummaryError with
 * the file name in front of the reason. RAII wrappers release the GObjects, the archive and the
 * zip entry on every exit, the throws included. SummaryValue reads a single value back out of the
 * "Name=value" lines that both readers produce.
 */
#include "components/ReportSummary.h"

#include <mutex>

#include <gsf/gsf.h>
#include <zip.h>

namespace ovisto::components {

namespace {

template <typename T>
struct GObjectUnref {
  void operator()(T* object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref<T>>;

[[noreturn]] void Fail(const QString& fileName, const QString& reason) {
  throw ESummaryError(QString("%1: %2").arg(fileName, reason).toStdString());
}

// Frees the GError and resets the pointer to null, so the same variable can be passed to the next
// libgsf call; the fallback is used only when libgsf gave no error object.
QString TakeError(GError*& error, const char* fallback) {
  const QString message = error != nullptr ? QString::fromUtf8(error->message) : fallback;
  g_clear_error(&error);
  return message;
}

// A property that is missing or holds something other than a string yields an empty value instead
// of a failure.
QString StringProperty(GsfDocMetaData* meta, const char* name) {
  GsfDocProp* property = gsf_doc_meta_data_lookup(meta, name);
  if (property == nullptr) return {};
  const GValue* value = gsf_doc_prop_get_val(property);
  if (value == nullptr || !G_VALUE_HOLDS_STRING(value)) return {};
  return QString::fromUtf8(g_value_get_string(value));
}

// Example with tag "dc:title" and part "<dc:title>Plan</dc:title>": the closing tag is at 16, so
// before is "<dc:title>Plan", the opening tag is found at 0, and the result is mid(10) = "Plan".
// An opening tag with attributes does not match, so the result is empty.
QString CoreValue(const QString& part, const QString& tag) {
  const int closing = part.indexOf("</" + tag + ">", 0, Qt::CaseInsensitive);
  const QString before = closing < 0 ? part : part.left(closing);
  const QString opening = "<" + tag + ">";
  const int at = before.indexOf(opening, 0, Qt::CaseInsensitive);
  return at < 0 ? QString() : before.mid(at + opening.size());
}

struct ZipCloser {
  // zip_discard closes the archive without writing anything back, which fits an archive opened
  // read-only.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

std::unique_ptr<TFileSummaryInformation> CRPEGetSummaryInfo(const QString& fileName) {
  // libgsf is initialised once per process; std::call_once makes concurrent first calls wait for
  // that single initialisation.
  static std::once_flag initialised;
  std::call_once(initialised, [] { gsf_init(); });
  GError* error = nullptr;
  GObjectPtr<GsfInput> input(gsf_input_stdio_new(fileName.toLocal8Bit().constData(), &error));
  if (!input) Fail(fileName, TakeError(error, "no se puede abrir"));
  GObjectPtr<GsfInfile> storage(gsf_infile_msole_new(input.get(), &error));
  if (!storage) Fail(fileName, TakeError(error, "no es un documento compuesto"));
  GObjectPtr<GsfInput> stream(gsf_infile_child_by_name(storage.get(), "\005SummaryInformation"));
  // A compound document without a summary stream is not an error: the caller gets null.
  if (!stream) return nullptr;
  GObjectPtr<GsfDocMetaData> meta(gsf_doc_meta_data_new());
  // This libgsf reader returns its error instead of taking an out-parameter, so the result is
  // stored in error directly.
  error = gsf_doc_meta_data_read_from_msole(meta.get(), stream.get());
  if (error != nullptr) Fail(fileName, TakeError(error, ""));
  auto summary = std::make_unique<TFileSummaryInformation>();
  summary->Title = StringProperty(meta.get(), GSF_META_NAME_TITLE);
  summary->Subject = StringProperty(meta.get(), GSF_META_NAME_SUBJECT);
  summary->Author = StringProperty(meta.get(), GSF_META_NAME_CREATOR);
  summary->KeyWords = StringProperty(meta.get(), GSF_META_NAME_KEYWORDS);
  summary->Comments = StringProperty(meta.get(), GSF_META_NAME_DESCRIPTION);
  return summary;
}

// When CRPEGetSummaryInfo throws, the exception leaves before list.clear(), so the caller's list
// keeps its old contents.
void CRPEGetSummary(const QString& fileName, QStringList& list) {
  const std::unique_ptr<TFileSummaryInformation> summary = CRPEGetSummaryInfo(fileName);
  list.clear();
  if (!summary) return;
  list << "Title=" + summary->Title << "Subject=" + summary->Subject << "Author=" + summary->Author
       << "Comments=" + summary->Comments << "KeyWords=" + summary->KeyWords;
}

void Office_GetSummary(const QString& fileName, QStringList& list) {
  // Cleared before anything can fail, so after a throw the list is empty.
  list.clear();
  int code = 0;
  std::unique_ptr<zip_t, ZipCloser> archive(
      zip_open(fileName.toLocal8Bit().constData(), ZIP_RDONLY, &code));
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString reason = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    Fail(fileName, reason);
  }
  const char* kCorePart = "docProps/core.xml";
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat(archive.get(), kCorePart, 0, &stat) != 0) {
    Fail(fileName, QString("falta %1: %2").arg(kCorePart, zip_strerror(archive.get())));
  }
  // The size from zip_stat is trusted only when it is flagged as valid; the read loop below
  // enforces the same limit in every case.
  if ((stat.valid & ZIP_STAT_SIZE) != 0 &&
      stat.size > static_cast<zip_uint64_t>(kMaxCorePartSize)) {
    Fail(fileName, QString("%1 es demasiado grande").arg(kCorePart));
  }
  std::unique_ptr<zip_file_t, ZipFileCloser> entry(zip_fopen(archive.get(), kCorePart, 0));
  if (!entry) Fail(fileName, QString::fromUtf8(zip_strerror(archive.get())));
  QByteArray bytes;
  char buffer[16384];
  while (true) {
    const zip_int64_t count = zip_fread(entry.get(), buffer, sizeof buffer);
    if (count < 0) Fail(fileName, QString::fromUtf8(zip_file_strerror(entry.get())));
    if (count == 0) break;
    bytes.append(buffer, static_cast<qsizetype>(count));
    // Checked after each chunk, so reading stops once more than kMaxCorePartSize bytes (1,048,576)
    // have arrived, even when the stat gave no size.
    if (bytes.size() > kMaxCorePartSize)
      Fail(fileName, QString("%1 es demasiado grande").arg(kCorePart));
  }
  const QString part = QString::fromUtf8(bytes);
  const std::pair<const char*, const char*> names[] = {{"Title", "dc:title"},
                                                       {"Subject", "dc:subject"},
                                                       {"Author", "dc:creator"},
                                                       {"Comments", "dc:description"},
                                                       {"KeyWords", "cp:keywords"}};
  // Each tag is searched in the whole part on its own, so the order of elements in the XML does
  // not matter.
  for (const auto& [name, tag] : names) list << QString(name) + "=" + CoreValue(part, tag);
}

// The first line whose name matches wins, and the line is split at its first '='. For example,
// "Title=a=b" gives "a=b" for "title".
QString SummaryValue(const QStringList& list, const QString& name) {
  for (const QString& line : list) {
    const int equals = line.indexOf('=');
    if (equals >= 0 && line.left(equals).compare(name, Qt::CaseInsensitive) == 0) {
      return line.mid(equals + 1);
    }
  }
  return {};
}

}  // namespace ovisto::components
