// foundation/text/feed_date.cpp: RFC 822 and ISO 8601 writers and parsers.
//
// Parsing computes the UTC instant from the calendar fields and the zone, then converts it
// with the local zone rules in force at that instant; writing takes the offset in force at
// the written date, so a winter date written in summer keeps its winter offset.
#include "foundation/text/feed_date.h"

#include "foundation/base/exception.h"
#include "foundation/base/format.h"
#include "foundation/text/text_util.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace qs {
namespace {

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// TOffset is local time minus UTC at a date, split for writing.
struct TOffset {
  char Sign;
  int Hours, Minutes;
};

// WallClockSeconds reads calendar parts as if they were UTC, in seconds since 1970. The
// arithmetic is done here in seconds because a day count before 1899-12-30 keeps its time
// of day as a positive fraction and so cannot be shifted by adding or subtracting.
double WallClockSeconds(const TDateParts& p) {
  return (EncodeDate(p.Year, p.Month, p.Day) - kUnixEpochDays) * kSecondsPerDay + p.Hour * 3600.0 +
         p.Minute * 60.0 + p.Second + p.Millisecond / 1000.0;
}

TOffset OffsetAt(TDateTime local) {
  const double seconds = WallClockSeconds(DecodeDateTime(local)) - DateTimeToUnix(local);
  const int minutes = static_cast<int>(std::lround(seconds / 60.0));
  return {minutes >= 0 ? '+' : '-', std::abs(minutes) / 60, std::abs(minutes) % 60};
}

[[noreturn]] void Malformed(std::string_view text, const char* format) {
  throw Exception(Format("\"%s\" is not a valid %s date", std::string(text).c_str(), format));
}

// TReader parses the numbers of one date text, raising with the whole text on failure.
class TReader {
public:
  TReader(std::string_view text, const char* format) : fText(text), fFormat(format) {}

  [[noreturn]] void Fail() const { Malformed(fText, fFormat); }

  // Number reads 1 to 9 decimal digits, the whole field.
  int Number(std::string_view field) const {
    field = Trim(field);
    if (field.empty() || field.size() > 9)
      Fail();
    int value = 0;
    for (const char c : field) {
      if (c < '0' || c > '9')
        Fail();
      value = value * 10 + (c - '0');
    }
    return value;
  }

  // Time reads "hh[:mm[:ss[.fff]]]" into parts; the hour is required.
  void Time(std::string_view field, TDateParts& parts) const {
    std::vector<std::string_view> pieces = Split(Trim(field), ':');
    if (pieces.size() > 3)
      Fail();
    parts.Hour = Number(pieces[0]);
    parts.Minute = pieces.size() > 1 ? Number(pieces[1]) : 0;
    if (pieces.size() > 2) {
      std::string_view seconds = pieces[2];
      const size_t dot = seconds.find_first_of(".,");
      if (dot != std::string_view::npos) {
        std::string_view fraction = seconds.substr(dot + 1);
        if (fraction.empty())
          Fail();
        for (const char c : fraction)
          if (c < '0' || c > '9')
            Fail();
        std::string ms(fraction.substr(0, 3));
        ms.resize(3, '0');
        parts.Millisecond = Number(ms);
        seconds = seconds.substr(0, dot);
      }
      parts.Second = Number(seconds);
    }
    if (parts.Hour > 23 || parts.Minute > 59 || parts.Second > 60)
      Fail();
    if (parts.Second == 60) // a leap second is shown as the last second of its minute
      parts.Second = 59;
  }

  // ToLocal checks the calendar date and converts the UTC instant (offset in minutes east
  // of Greenwich) to the local clock.
  TDateTime ToLocal(const TDateParts& parts, int offsetMinutes) const {
    if (!IsValidDate(parts.Year, parts.Month, parts.Day))
      Fail();
    return UnixToDateTime(WallClockSeconds(parts) - offsetMinutes * 60.0);
  }

  static std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (size_t start = 0;;) {
      const size_t at = text.find(separator, start);
      pieces.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
      if (at == std::string_view::npos)
        return pieces;
      start = at + 1;
    }
  }

  // SignedOffset reads "hhmm", "hh:mm" or "hh" after a sign; both parts take the sign.
  int SignedOffset(char sign, std::string_view digits) const {
    int hours = 0, minutes = 0;
    const size_t colon = digits.find(':');
    if (colon != std::string_view::npos) {
      hours = Number(digits.substr(0, colon));
      minutes = Number(digits.substr(colon + 1));
    } else if (digits.size() == 4) {
      hours = Number(digits.substr(0, 2));
      minutes = Number(digits.substr(2));
    } else if (digits.size() <= 2) {
      hours = Number(digits);
    } else {
      Fail();
    }
    if (hours > 99 || minutes > 59)
      Fail();
    const int offset = hours * 60 + minutes;
    return sign == '-' ? -offset : offset;
  }

private:
  std::string_view fText;
  const char* fFormat;
};

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 32);
  return out;
}

// Rfc822ZoneMinutes is the offset east of Greenwich of an RFC 822 zone.
int Rfc822ZoneMinutes(const TReader& reader, const std::string& zone) {
  struct Named {
    const char* Name;
    int Hours;
  };
  static constexpr Named kZones[] = {
      {"UT", 0},   {"GMT", 0},  {"EST", -5}, {"EDT", -4}, {"CST", -6}, {"CDT", -5}, {"MST", -7},
      {"MDT", -6}, {"PST", -8}, {"PDT", -7}, {"A", -1},   {"M", -12},  {"N", 1},    {"Y", 12}};
  for (const Named& z : kZones)
    if (zone == z.Name)
      return z.Hours * 60;
  const bool numeric =
      zone.size() >= 3 && (zone[0] == '+' || zone[0] == '-') && zone[1] >= '0' && zone[1] <= '9';
  return numeric ? reader.SignedOffset(zone[0], std::string_view(zone).substr(1)) : 0;
}

} // namespace

std::string FormatIso8601(TDateTime local) {
  const TDateParts p = DecodeDateTime(local);
  const TOffset o = OffsetAt(local);
  return Format("%.4d-%.2d-%.2dT%.2d:%.2d:%.2d%c%.2d:%.2d", p.Year, p.Month, p.Day, p.Hour,
                p.Minute, p.Second, o.Sign, o.Hours, o.Minutes);
}

std::string FormatRfc822(TDateTime local) {
  const TDateParts p = DecodeDateTime(local);
  const TOffset o = OffsetAt(local);
  return Format("%s, %d %s %.4d %.2d:%.2d:%.2d %c%.2d%.2d", kWeekdays[DayOfWeek(local) - 1], p.Day,
                kMonths[p.Month - 1], p.Year, p.Hour, p.Minute, p.Second, o.Sign, o.Hours,
                o.Minutes);
}

TDateTime ParseRfc822(std::string_view text) {
  const TReader reader(text, "RFC 822");
  std::string_view rest = text;
  const size_t comma = rest.find(',');
  if (comma != std::string_view::npos)
    rest.remove_prefix(comma + 1);

  std::vector<std::string_view> fields;
  size_t pos = 0;
  while (pos < rest.size()) {
    while (pos < rest.size() && (rest[pos] == ' ' || rest[pos] == '\t'))
      ++pos;
    const size_t end = rest.find_first_of(" \t", pos);
    if (pos < rest.size())
      fields.push_back(rest.substr(pos, end == std::string_view::npos ? end : end - pos));
    pos = end;
  }
  if (fields.size() < 4)
    reader.Fail();

  TDateParts parts;
  parts.Day = reader.Number(fields[0]);
  parts.Month = 1;
  const std::string month = Upper(fields[1].substr(0, 3));
  for (int m = 0; m < 12; ++m)
    if (month == Upper(kMonths[m]))
      parts.Month = m + 1;
  parts.Year = reader.Number(fields[2]);
  if (fields[2].size() <= 2)
    parts.Year += parts.Year < 50 ? 2000 : 1900;
  else if (fields[2].size() == 3)
    parts.Year += 1900;
  reader.Time(fields[3], parts);
  // A comment after the zone ("+0200 (CEST)") is ignored.
  const std::string zone = fields.size() > 4 ? Upper(fields[4]) : std::string();
  return reader.ToLocal(parts, Rfc822ZoneMinutes(reader, zone));
}

TDateTime ParseIso8601(std::string_view text) {
  const TReader reader(text, "ISO 8601");
  const std::string upper = Upper(Trim(text));
  const std::string_view all = upper;
  const size_t dateEnd = all.find_first_of("T ");
  const std::string_view date = all.substr(0, dateEnd);
  std::string_view rest = dateEnd == std::string_view::npos ? "" : all.substr(dateEnd + 1);

  const std::vector<std::string_view> dateFields = TReader::Split(date, '-');
  if (dateFields.size() > 3)
    reader.Fail();
  TDateParts parts;
  parts.Year = reader.Number(dateFields[0]);
  parts.Month = dateFields.size() > 1 ? reader.Number(dateFields[1]) : 1;
  parts.Day = dateFields.size() > 2 ? reader.Number(dateFields[2]) : 1;

  const size_t timeEnd = rest.find_first_of("TZ+-");
  const std::string_view time = Trim(rest.substr(0, timeEnd));
  const std::string_view zone =
      Trim(timeEnd == std::string_view::npos ? std::string_view() : rest.substr(timeEnd));
  if (!time.empty())
    reader.Time(time, parts);
  else if (dateEnd != std::string_view::npos && zone.empty())
    reader.Fail(); // a separator with nothing after it

  int offset = 0;
  if (!zone.empty() && zone != "Z") {
    if (zone[0] != '+' && zone[0] != '-')
      reader.Fail();
    offset = reader.SignedOffset(zone[0], zone.substr(1));
  }
  return reader.ToLocal(parts, offset);
}

TDateTime FeedDateParse(std::string_view text, bool rfcFirst) {
  TDateTime (*const first)(std::string_view) = rfcFirst ? ParseRfc822 : ParseIso8601;
  TDateTime (*const second)(std::string_view) = rfcFirst ? ParseIso8601 : ParseRfc822;
  try {
    return first(text);
  } catch (const Exception&) {
  }
  try {
    return second(text);
  } catch (const Exception&) {
  }
  return 0;
}

TMinuteSplit SplitMinutes(double spanDays) {
  constexpr double kLimit = 9.0e15; // minutes; beyond this a span is no real span
  double minutes = std::round(spanDays * 1440.0);
  if (!std::isfinite(minutes))
    minutes = 0;
  minutes = std::fmax(-kLimit, std::fmin(kLimit, minutes));
  const auto total = static_cast<int64_t>(minutes);
  return {total / 1440, static_cast<int>(total % 1440 / 60), static_cast<int>(total % 60)};
}

} // namespace qs
