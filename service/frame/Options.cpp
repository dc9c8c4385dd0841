/*
 * Builds option keys with their presets and reads the members of a request's JSON into typed
 * Options. Every declared key first gets its preset, so a declared name is always found. A member
 * that is present is turned into text, checked against the allowed words when it is a keyword, and
 * converted to the key's kind; it replaces the preset only when the conversion succeeds.
 * Undeclared names and wrong kinds are declaration faults and throw std::logic_error, while faults
 * of the request raise FrameError.
 */
#include "service/frame/Options.h"

#include <algorithm>

#include "platform/rtl/AsciiCase.h"
#include "platform/rtl/FloatToStr.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/StrToDateTime.h"

namespace ovisto {

// Returns a copy, so the shared declaration is left as it is.
OptionKey OptionKey::Required(std::string message) const {
  OptionKey copy = *this;
  copy.missingMessage = std::move(message);
  return copy;
}

OptionKey OptionKey::ReportedWhenInvalid(std::string recordText) const {
  OptionKey copy = *this;
  copy.invalidRecord = std::move(recordText);
  return copy;
}

OptionKey TextKey(std::string name, std::string preset) {
  // The preset is captured by value, and each call gets a fresh OptionValue built from it.
  return {std::move(name), OptionKind::Text, [preset] { return OptionValue(preset); }, {}, {}};
}

OptionKey IntegerKey(std::string name, std::int32_t preset) {
  return {std::move(name), OptionKind::Integer, [preset] { return OptionValue(preset); }, {}, {}};
}

OptionKey DateKey(std::string name, std::string_view presetText) {
  // The preset text is parsed once, when the key is built, so a malformed preset throws at
  // declaration time and not during a call.
  const rtl::TDateTime preset = rtl::StrToDateTime(presetText, rtl::ServiceFormatSettings());
  return {std::move(name), OptionKind::DateTime, [preset] { return OptionValue(preset); }, {}, {}};
}

OptionKey DateKey(std::string name, NowTag) {
  // Now runs each time the preset is taken, so each call gets its own current moment.
  return {std::move(name), OptionKind::DateTime, [] { return OptionValue(rtl::Now()); }, {}, {}};
}

OptionKey KeywordKey(std::string name, std::string preset, std::vector<std::string> allowedWords) {
  return {std::move(name),
          OptionKind::Keyword,
          [preset] { return OptionValue(preset); },
          {},
          std::move(allowedWords)};
}

OptionKey SortKey(std::string name, std::string preset) {
  OptionKey key = KeywordKey(std::move(name), std::move(preset), {"ASC", "DESC"});
  // Unlike other keywords, a sort key accepts an empty text; a blank value trims to empty and
  // passes.
  key.emptyAllowed = true;
  return key;
}

OptionKey ExtractPartKey(std::string name, std::string preset) {
  return KeywordKey(
      std::move(name), std::move(preset),
      {"YEAR", "MONTH", "WEEK", "DAY", "WEEKDAY", "YEARDAY", "HOUR", "MINUTE", "SECOND"});
}

void Options::Set(const std::string& name, OptionKind kind, OptionValue value) {
  // Replaces any earlier entry, kind and value alike.
  entries_[name] = Entry{kind, std::move(value)};
}

const Options::Entry& Options::Find(std::string_view name) const {
  const auto it = entries_.find(name);
  if (it == entries_.end())
    throw std::logic_error("option " + std::string(name) + " is not declared");
  return it->second;
}

const std::string& Options::Text(std::string_view name) const {
  const auto* value = std::get_if<std::string>(&Find(name).value);
  if (value == nullptr) throw std::logic_error("option " + std::string(name) + " is not a text");
  return *value;
}

std::int32_t Options::Integer(std::string_view name) const {
  const auto* value = std::get_if<std::int32_t>(&Find(name).value);
  if (value == nullptr)
    throw std::logic_error("option " + std::string(name) + " is not an integer");
  return *value;
}

rtl::TDateTime Options::Date(std::string_view name) const {
  const auto* value = std::get_if<rtl::TDateTime>(&Find(name).value);
  if (value == nullptr) throw std::logic_error("option " + std::string(name) + " is not a date");
  return *value;
}

double Options::Float(std::string_view name) const {
  const auto* value = std::get_if<Number>(&Find(name).value);
  if (value == nullptr) throw std::logic_error("value " + std::string(name) + " is not a float");
  return value->value;
}

bool Options::Has(std::string_view name) const {
  return entries_.find(name) != entries_.end();
}

bool Options::IsKeyword(std::string_view name) const {
  // Has is checked first, so an undeclared name gives false instead of the logic_error that Find
  // would throw.
  return Has(name) && Find(name).kind == OptionKind::Keyword;
}

std::string Options::AsLogText(std::string_view name) const {
  const auto& value = Find(name).value;
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* number = std::get_if<std::int32_t>(&value)) return rtl::IntToStr(*number);
  if (const auto* number = std::get_if<Number>(&value)) return rtl::FloatToStr(number->value);
  // The only alternative left is taken as a date. std::get throws bad_variant_access if
  // OptionValue gains an alternative without a branch here.
  return rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", std::get<rtl::TDateTime>(value),
                             rtl::ServiceFormatSettings());
}

std::optional<std::string> OptionText(const Answer& value) {
  // Null, arrays and objects give nothing, so ReadOptions keeps the preset for them. Booleans
  // become "true" or "false", and numbers their decimal text.
  switch (value.type()) {
    case Answer::value_t::string: return value.get<std::string>();
    case Answer::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case Answer::value_t::number_integer: return std::to_string(value.get<std::int64_t>());
    case Answer::value_t::number_unsigned: return std::to_string(value.get<std::uint64_t>());
    case Answer::value_t::number_float: return rtl::JsonNumberText(value.get<double>());
    default: return std::nullopt;
  }
}

namespace {

std::string TrimBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  // find_last_not_of cannot return npos here because a non-blank was found. For example, "
  // DESC\n" has first 2 and last 5, giving 4 characters, "DESC".
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// SQL keywords ignore case: "desc" is as good a word as "DESC", and pasted just as safely.
bool IsAllowedWord(const OptionKey& key, const std::string& text) {
  // An empty text is decided by emptyAllowed alone, before the word list is consulted.
  if (text.empty()) return key.emptyAllowed;
  return std::any_of(
      key.allowedWords.begin(), key.allowedWords.end(),
      [&](const std::string& word) { return rtl::EqualsIgnoringAsciiCase(word, text); });
}

// The converted value, or nothing when it does not convert (the preset then stays; `failure`
// holds the conversion's message).
std::optional<OptionValue> Convert(const OptionKey& key, const std::string& text,
                                   std::string& failure) {
  try {
    switch (key.kind) {
      case OptionKind::Integer: return OptionValue(rtl::StrToInt(text));
      case OptionKind::DateTime:
        return OptionValue(rtl::StrToDateTime(text, rtl::ServiceFormatSettings()));
      case OptionKind::Text:
      case OptionKind::Keyword:
      // Text-like kinds take the text as it is; for a keyword the caller has already checked the
      // word.
      case OptionKind::RowValue: return OptionValue(text);
    }
  } catch (const std::exception& error) {
    failure = error.what();
  }
  return std::nullopt;
}

}  // namespace

Options PresetOptions(const std::vector<OptionKey>& keys) {
  Options options;
  // Presets only: no request is read.
  for (const auto& key : keys) options.Set(key.name, key.kind, key.preset());
  return options;
}

Options ReadOptions(const std::vector<OptionKey>& keys, const Answer& request) {
  Options options;
  ReadOptions(keys, request, options);
  return options;
}

void ReadOptions(const std::vector<OptionKey>& keys, const Answer& request, Options& options,
                 const ConversionReport& report) {
  for (const auto& key : keys) options.Set(key.name, key.kind, key.preset());
  // A method without keys accepts any request, even one that is not an object.
  if (keys.empty()) return;
  if (!request.is_object()) throw FrameError("Los datos de la petición no son un objeto JSON");

  for (const auto& key : keys) {
    const auto member = request.find(key.name);
    if (member == request.end()) {
      // A missing required key stops the call with its message; an optional key keeps its preset.
      if (key.missingMessage) throw FrameError(*key.missingMessage);
      continue;
    }
    auto text = OptionText(*member);
    // A member of an array or object type is ignored without a record, and its preset stays.
    if (!text) continue;
    // Only keyword values are trimmed; other text kinds keep their blanks.
    if (key.kind == OptionKind::Keyword) text = TrimBlanks(*text);
    if (key.kind == OptionKind::Keyword && !IsAllowedWord(key, *text)) {
      std::string allowed;
      // The allowed words are joined with ", ", giving for example "ASC, DESC" for a sort key.
      for (const auto& word : key.allowedWords) allowed += (allowed.empty() ? "" : ", ") + word;
      throw FrameError("Valor no permitido en la clave \"" + key.name + "\": \"" + *text +
                       "\" (se admite: " + allowed + ")");
    }
    std::string failure;
    // A failed conversion never stops the call; the preset stays. Only a key with
    // ReportedWhenInvalid, read with a report given, emits a record, and that record is the key's
    // record text followed by the conversion message.
    if (auto value = Convert(key, *text, failure)) {
      options.Set(key.name, key.kind, std::move(*value));
    } else if (key.invalidRecord && report) {
      report(*key.invalidRecord + failure);
    }
  }
}

}  // namespace ovisto
