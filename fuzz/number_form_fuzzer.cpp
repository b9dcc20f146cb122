// The number form and the formatted numeric field over every float. For
// finite values: the shape of the form (sign position, positional or
// scientific digits, one trailing blank), its length, that it reads back as
// the very float, and that it is the stored value to 16 digits; the field is
// exactly its width with the value's nearest whole number, or the overflow
// form. NaN and the infinities only have to come out without harm.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/number_form.h"
#include "fuzz_check.h"

namespace {

bool allDigits(const std::string& text) {
  return text.find_first_not_of("0123456789") == std::string::npos;
}

void checkForm(float value) {
  const std::string form = quotaman::numberForm(value);
  const char* shown = form.c_str();
  FUZZ_CHECK(form.size() >= 3 && form.size() <= 24, "length %zu of [%s]", form.size(), shown);
  FUZZ_CHECK(form.back() == ' ', "no trailing blank in [%s]", shown);
  if (!std::isfinite(value)) {
    FUZZ_CHECK(form == " NaN " || form == " INF " || form == "-INF ", "[%s]", shown);
    return;
  }
  if (value == 0.0f) {
    FUZZ_CHECK(form == " 0 ", "zero as [%s]", shown);
    return;
  }
  FUZZ_CHECK(form.front() == (value < 0 ? '-' : ' '), "sign position of [%s]", shown);
  const std::string digits = form.substr(1, form.size() - 2);
  const double magnitude = std::fabs(static_cast<double>(value));
  const std::size_t mark = digits.find('E');
  if (magnitude >= 0.1 && magnitude < 1e16) {
    FUZZ_CHECK(mark == std::string::npos, "[%s] not positional", shown);
    const std::size_t point = digits.find('.');
    const std::string whole = digits.substr(0, point);
    FUZZ_CHECK(allDigits(whole) && (whole.empty() || whole[0] != '0'), "whole part of [%s]", shown);
    FUZZ_CHECK(whole.empty() == (magnitude < 1), "whole part of [%s]", shown);
    if (point != std::string::npos) {
      const std::string fraction = digits.substr(point + 1);
      FUZZ_CHECK(!fraction.empty() && allDigits(fraction) && fraction.back() != '0',
                 "fraction of [%s]", shown);
      FUZZ_CHECK(whole.size() + fraction.size() <= 16, "[%s]: over 16 digits", shown);
    }
    if (magnitude == std::floor(magnitude)) {
      FUZZ_CHECK(point == std::string::npos, "a whole value with a point: [%s]", shown);
    }
  } else {
    FUZZ_CHECK(mark != std::string::npos && mark + 5 == digits.size(), "[%s] not scientific",
               shown);
    FUZZ_CHECK((digits[mark + 1] == '-') == (magnitude < 1) &&
                   (digits[mark + 1] == '+' || digits[mark + 1] == '-'),
               "exponent sign of [%s]", shown);
    FUZZ_CHECK(allDigits(digits.substr(mark + 2)), "exponent of [%s]", shown);
    const std::string mantissa = digits.substr(0, mark);
    FUZZ_CHECK(mantissa[0] >= '1' && mantissa[0] <= '9', "first digit of [%s]", shown);
    if (mantissa.size() > 1) {
      FUZZ_CHECK(mantissa[1] == '.' && mantissa.size() >= 3 && mantissa.size() <= 17 &&
                     allDigits(mantissa.substr(2)) && mantissa.back() != '0',
                 "digits of [%s]", shown);
    }
  }
  // Read back: 16 digits tell every float apart, and they are the stored
  // value's own to within half a unit of the 16th digit (at most 5e-16 of
  // the value), which strtod reads back to within 2^-53 more.
  const std::string text = form.substr(0, form.size() - 1);
  FUZZ_CHECK(std::strtof(text.c_str(), nullptr) == value, "[%s] does not read back as %.9g", shown,
             static_cast<double>(value));
  const double back = std::strtod(text.c_str(), nullptr);
  const double exact = static_cast<double>(value);
  FUZZ_CHECK(std::fabs(back - exact) <= std::fabs(exact) * 6.2e-16,
             "[%s] is not %.17g to 16 digits", shown, exact);
  if (magnitude < 1e16 && magnitude == std::floor(magnitude)) {
    FUZZ_CHECK(back == exact, "whole value %.17g shown as [%s]", exact, shown);
  }
}

void checkField(int width, float value) {
  const std::string field = quotaman::formattedField(width, value);
  const char* shown = field.c_str();
  if (!field.empty() && field.front() == '%') {
    std::string form = quotaman::numberForm(value);
    if (form.front() == ' ') form.erase(form.begin());
    FUZZ_CHECK(field == "%" + form, "overflow form [%s]", shown);
    // Only a value whose nearest whole number does not fit overflows.
    if (std::isfinite(value) && std::fabs(value) < 1e15f && width >= 0) {
      const double whole = std::round(static_cast<double>(value));
      const std::size_t length =
          std::to_string(std::llabs(static_cast<long long>(whole))).size() + (value < 0 ? 1 : 0);
      FUZZ_CHECK(length > static_cast<std::size_t>(width), "%.9g overflowed %d positions as [%s]",
                 static_cast<double>(value), width, shown);
    }
    return;
  }
  FUZZ_CHECK(std::isfinite(value), "a field for a non-finite value: [%s]", shown);
  FUZZ_CHECK(width >= 0 && field.size() == static_cast<std::size_t>(width), "width %d, got [%s]",
             width, shown);
  const std::size_t start = field.find_first_not_of(' ');
  FUZZ_CHECK(start != std::string::npos, "an empty field");
  std::string number = field.substr(start);
  const bool negative = number[0] == '-';
  if (negative) number.erase(number.begin());
  FUZZ_CHECK(!number.empty() && allDigits(number) && (number == "0" || number[0] != '0'),
             "digits of [%s]", shown);
  FUZZ_CHECK(!negative || value < 0, "a minus for %.9g", static_cast<double>(value));
  if (std::fabs(value) < 1e15f) {
    // Halves away from zero; a float never lies so close to a half that
    // its 16 digits would round the other way.
    const double whole = std::round(static_cast<double>(value));
    const double shownValue = std::strtod(field.c_str() + start, nullptr);
    FUZZ_CHECK(shownValue == whole || (whole == 0 && shownValue == 0), "%.9g shown as [%s]",
               static_cast<double>(value), shown);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quotaman::fuzz::ByteReader in(data, size);
  const float value = in.floatBits();
  const int width = static_cast<int>(in.byte() % 40) - 2;  // the report's 2 and 4, and others
  checkForm(value);
  checkField(width, value);
  checkField(2, value);
  checkField(4, value);
  return 0;
}
