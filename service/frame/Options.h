#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "service/frame/Answer.h"

namespace ovisto {

// A failure the frame raises itself (missing required key, a keyword outside its list, a
// request that is no JSON object); its message is answered under "ERROR".
class FrameError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class OptionKind {
  Text,      // the text of the JSON value, as it is
  Integer,   // rtl::StrToInt; a value that does not convert keeps the preset
  DateTime,  // rtl::StrToDateTime under the service settings; likewise
  Keyword,   // text that is pasted into SQL: one of the allowed words in any case, blanks around
             // it trimmed, else the call fails
  RowValue,  // not a request key: a value a statement of the call read for a later one
};

// A floating-point row value (apart from moments, which are doubles too).
struct Number {
  double value = 0;
  friend bool operator==(const Number&, const Number&) = default;
};

// Texts, integers, moments and (row values only) floating-point numbers.
using OptionValue = std::variant<std::string, std::int32_t, rtl::TDateTime, Number>;

// One option key of a data method: its name in the request, kind and preset, and the message
// that ends the call when a required key is missing.
struct OptionKey {
  std::string name;
  OptionKind kind = OptionKind::Text;
  std::function<OptionValue()> preset;
  std::optional<std::string> missingMessage;  // set: the key is required
  std::vector<std::string> allowedWords;      // Keyword only
  bool emptyAllowed = false;                  // Keyword only: "" is one of the words
  std::optional<std::string> invalidRecord;   // set: a value that does not convert is reported

  OptionKey Required(std::string message) const;
  // A present value that does not convert still keeps the preset, and is reported as
  // `recordText` followed by the conversion's message ("Error convirtiendo hora inicial: ").
  OptionKey ReportedWhenInvalid(std::string recordText) const;
};

// Receives the text of a reported conversion failure (the frame writes it as a level-0 record).
using ConversionReport = std::function<void(const std::string& text)>;

struct NowTag {};
inline constexpr NowTag kNow{};

OptionKey TextKey(std::string name, std::string preset = {});
OptionKey IntegerKey(std::string name, std::int32_t preset);
// Preset given as date-time text under the service settings ("01-01-2020 00:00:00").
OptionKey DateKey(std::string name, std::string_view presetText);
OptionKey DateKey(std::string name, NowTag);  // preset: the moment of the call
OptionKey KeywordKey(std::string name, std::string preset, std::vector<std::string> allowedWords);
// "ASC" or "DESC", or empty: the database's own (ascending) order.
OptionKey SortKey(std::string name, std::string preset);
// The calendar units a grouping may name: the parts of a time stamp that group sales,
// YEAR, MONTH, WEEK, DAY, WEEKDAY, YEARDAY, HOUR, MINUTE, SECOND (in any case).
OptionKey ExtractPartKey(std::string name, std::string preset);

// The values of one call: its option keys and the row values its statements read for later
// ones. Asking for a name that was never set, or as another kind of value, is a fault of the
// method's declaration (std::logic_error); declarations are checked when the service starts.
class Options {
 public:
  void Set(const std::string& name, OptionKind kind, OptionValue value);

  const std::string& Text(std::string_view name) const;  // Text and Keyword keys, text values
  std::int32_t Integer(std::string_view name) const;
  rtl::TDateTime Date(std::string_view name) const;
  double Float(std::string_view name) const;
  bool Has(std::string_view name) const;
  // Keys whose text may be pasted into a statement: the checked keywords.
  bool IsKeyword(std::string_view name) const;
  // The value as text for log records: texts as they are, integers in decimal, dates as
  // "dd/mm/yyyy hh:nn:ss" under the service settings.
  std::string AsLogText(std::string_view name) const;

 private:
  struct Entry {
    OptionKind kind;
    OptionValue value;
  };
  const Entry& Find(std::string_view name) const;
  std::map<std::string, Entry, std::less<>> entries_;
};

// The text of a JSON value as an option reads it: a string's content, a number's JSON text,
// "true"/"false"; nothing for null, objects and arrays.
std::optional<std::string> OptionText(const Answer& value);

// The presets of `keys`.
Options PresetOptions(const std::vector<OptionKey>& keys);

// Presets first, then every key in its order: a missing required key throws FrameError with its
// message; a present key whose value does not convert keeps its preset (and goes to `report` when
// the key is ReportedWhenInvalid); a keyword is trimmed of blanks and must then be one of its
// words (compared without regard to case), else FrameError names the key and the value. Values
// already in `options` (row values) stay.
void ReadOptions(const std::vector<OptionKey>& keys, const Answer& request, Options& options,
                 const ConversionReport& report = {});
Options ReadOptions(const std::vector<OptionKey>& keys, const Answer& request);

}  // namespace ovisto
