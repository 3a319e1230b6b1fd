#include "mpfr_oracle.h"

#include <gmp.h>
#include <mpfr.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace oracle {

constexpr mpfr_prec_t kExtendedPrecision = 64;
constexpr mpfr_exp_t kExtendedEmin = -16444;  // 2^-16445 = 0.1b x 2^-16444
constexpr mpfr_exp_t kExtendedEmax = 16384;
constexpr mpfr_prec_t kSinglePrecision = 24;
constexpr mpfr_exp_t kSingleEmin = -148;  // 2^-149
constexpr mpfr_exp_t kSingleEmax = 128;
constexpr int kExtendedBytes = 10;  // the rest of a long double is padding

class Mpfr {
 public:
  explicit Mpfr(mpfr_prec_t precision) { mpfr_init2(value_, precision); }
  ~Mpfr() { mpfr_clear(value_); }
  Mpfr(const Mpfr&) = delete;
  Mpfr& operator=(const Mpfr&) = delete;
  operator mpfr_ptr() { return value_; }
  operator mpfr_srcptr() const { return value_; }

 private:
  mpfr_t value_;
};

class Mpz {
 public:
  Mpz() { mpz_init(value_); }
  ~Mpz() { mpz_clear(value_); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  operator mpz_ptr() { return value_; }
  operator mpz_srcptr() const { return value_; }

 private:
  mpz_t value_;
};

// MPFR's exponent range is global; every change is undone on the way out.
class ExponentRange {
 public:
  ExponentRange(mpfr_exp_t emin, mpfr_exp_t emax)
      : savedMin_(mpfr_get_emin()), savedMax_(mpfr_get_emax()) {
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
  }
  ~ExponentRange() {
    mpfr_set_emin(savedMin_);
    mpfr_set_emax(savedMax_);
  }
  ExponentRange(const ExponentRange&) = delete;
  ExponentRange& operator=(const ExponentRange&) = delete;

 private:
  mpfr_exp_t savedMin_, savedMax_;
};

// Brings a correctly rounded result into the current range the way the FPU
// does: infinity above it, denormals below it, one rounding in all.
// False when it overflowed.
bool FitRange(mpfr_ptr x, int ternary) {
  ternary = mpfr_check_range(x, ternary, MPFR_RNDN);
  mpfr_subnormalize(x, ternary, MPFR_RNDN);
  return !mpfr_inf_p(x);
}

long double MakeExtended(bool negative, unsigned exponentField, std::uint64_t significand) {
  constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
  significand = exponentField == 0 ? significand & ~kIntegerBit : significand | kIntegerBit;
  const auto signAndExponent =
      static_cast<std::uint16_t>((negative ? 0x8000u : 0u) | exponentField);
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &significand, sizeof significand);
  std::memcpy(bytes + sizeof significand, &signAndExponent, sizeof signAndExponent);
  long double value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

bool SameExtended(long double x, long double y) { return std::memcmp(&x, &y, kExtendedBytes) == 0; }

bool SameSingle(float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; }

float RandomFiniteFloat(Random& rng) {
  for (;;) {
    const auto bits = static_cast<std::uint32_t>(rng.Bits() >> 32);
    if ((bits >> 23 & 0xffu) == 0xffu) continue;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
}

std::string Describe(long double value) {
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%La (%.21Lg)", value, value);
  return buffer;
}

std::string Describe(float value) {
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%a (%.9g)", static_cast<double>(value),
                static_cast<double>(value));
  return buffer;
}

std::u16string Widen(std::string_view text) { return {text.begin(), text.end()}; }

std::string Narrow(std::u16string_view text) {
  std::string out;
  for (const char16_t unit : text) {
    if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else {
      char buffer[12];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(unit));
      out += buffer;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Exact decimal values.

// A nonnegative value as 0.digits x 10^point; zero is "0".
struct Decimal {
  std::string digits;
  long point = 0;
};

std::string DecimalDigits(mpz_srcptr z) {
  std::vector<char> buffer(mpz_sizeinbase(z, 10) + 2);
  mpz_get_str(buffer.data(), 10, z);
  return buffer.data();
}

// Every binary fraction has a finite decimal expansion: m x 2^-k = m x 5^k / 10^k.
Decimal ExactDecimal(mpfr_srcptr x) {
  if (mpfr_zero_p(x)) return {"0", 0};
  Mpz m;
  const mpfr_exp_t e = mpfr_get_z_2exp(m, x);
  mpz_abs(m, m);
  long scale = 0;
  if (e >= 0) {
    mpz_mul_2exp(m, m, static_cast<mp_bitcnt_t>(e));
  } else {
    Mpz five;
    mpz_ui_pow_ui(five, 5, static_cast<unsigned long>(-e));
    mpz_mul(m, m, five);
    scale = e;
  }
  Decimal d{DecimalDigits(m), 0};
  d.point = static_cast<long>(d.digits.size()) + scale;
  return d;
}

// digits x 10^zeros + delta, at the same scale: with zeros far behind, a
// delta of +1 or -1 puts the value just beside the original one.
Decimal Nudged(const Decimal& d, long zeros, long delta) {
  Mpz n, power;
  mpz_set_str(n, d.digits.c_str(), 10);
  mpz_ui_pow_ui(power, 10, static_cast<unsigned long>(zeros));
  mpz_mul(n, n, power);
  if (delta >= 0) {
    mpz_add_ui(n, n, static_cast<unsigned long>(delta));
  } else {
    mpz_sub_ui(n, n, static_cast<unsigned long>(-delta));
  }
  Decimal out{DecimalDigits(n), 0};
  out.point =
      d.point - static_cast<long>(d.digits.size()) - zeros + static_cast<long>(out.digits.size());
  return out;
}

// ---------------------------------------------------------------------------
// Number texts.

struct Components {
  int leadingBlanks = 0;
  std::string sign;  // "", "+" or "-"
  std::string integer;
  bool separator = false;
  std::string fraction;
  bool exponent = false;
  char exponentLetter = 'E';
  std::string exponentSign;
  std::string exponentDigits;
  int trailingBlanks = 0;
};

// The reader gives up on the exponent once its magnitude reaches 500, so a
// digit after that point is left over.
bool ExponentReadable(std::string_view digits) {
  long magnitude = 0;
  for (const char digit : digits) {
    if (magnitude >= 500) return false;
    magnitude = magnitude * 10 + (digit - '0');
  }
  return true;
}

NumberText Assemble(const Components& c, char separator, bool wrongSeparator) {
  NumberText n;
  n.text.append(static_cast<std::size_t>(c.leadingBlanks), ' ');
  n.text += c.sign;
  n.text += c.integer;
  if (c.separator) {
    n.text += wrongSeparator ? (separator == ',' ? '.' : ',') : separator;
    n.text += c.fraction;
  }
  if (c.exponent) {
    n.text += c.exponentLetter;
    n.text += c.exponentSign;
    n.text += c.exponentDigits;
  }
  n.text.append(static_cast<std::size_t>(c.trailingBlanks), ' ');
  n.digitCount = c.integer.size() + c.fraction.size();

  n.grammatical = (!c.integer.empty() || c.separator) && !(c.separator && wrongSeparator) &&
                  ExponentReadable(c.exponentDigits);
  if (!n.grammatical) return n;
  long exponent = 0;
  for (const char digit : c.exponentDigits) exponent = exponent * 10 + (digit - '0');
  if (c.exponentSign == "-") exponent = -exponent;
  n.mpfrText = c.sign == "-" ? "-" : "";
  n.mpfrText += c.integer.empty() ? "0" : c.integer;
  if (!c.fraction.empty()) n.mpfrText += "." + c.fraction;
  n.mpfrText += "e" + std::to_string(exponent);
  return n;
}

void AddBlanks(Random& rng, Components& c) {
  if (rng.Chance(0.1)) c.leadingBlanks = static_cast<int>(rng.Range(1, 3));
  if (rng.Chance(0.1)) c.trailingBlanks = static_cast<int>(rng.Range(1, 3));
}

constexpr const char* kSigns[] = {"", "+", "-"};

void SetExponent(Random& rng, Components& c, long exponent) {
  c.exponent = true;
  c.exponentLetter = rng.Chance(0.5) ? 'E' : 'e';
  if (exponent < 0) {
    c.exponentSign = "-";
  } else if (exponent > 0) {
    c.exponentSign = rng.Chance(0.3) ? "+" : "";
  } else {
    c.exponentSign = kSigns[rng.Range(0, 2)];
  }
  if (exponent == 0 && rng.Chance(0.3)) return;  // "1E" and "1E-" read as 1
  c.exponentDigits = std::string(rng.Chance(0.05) ? rng.Range(1, 4) : 0, '0');
  c.exponentDigits += std::to_string(std::labs(exponent));
}

// Digits, separator and exponent drawn independently, so the grammar's odd
// corners come up: no integer digits, no fraction digits, a bare separator,
// an empty exponent, leading zeros, exponents the reader must refuse.
Components FreeComponents(Random& rng, bool allowLong) {
  Components c;
  c.sign = kSigns[rng.Range(0, 2)];
  const long most = rng.Chance(0.5) ? 2 : 20;
  c.integer = rng.Digits(rng.Range(0, most));
  c.fraction = rng.Digits(rng.Range(0, most));
  if (allowLong && rng.Chance(0.002)) {
    (rng.Chance(0.5) ? c.integer : c.fraction) = rng.Digits(rng.Range(100, 5000));
  }
  c.separator = !c.fraction.empty() || rng.Chance(c.integer.empty() ? 0.97 : 0.2);
  if (rng.Chance(0.6)) {
    SetExponent(rng, c,
                rng.Range(-1, 1) * (rng.Chance(0.5) ? rng.Range(0, 40) : rng.Range(0, 4999)));
    if (rng.Chance(0.03)) c.exponentDigits = std::to_string(rng.Range(5000, 99999));
  }
  AddBlanks(rng, c);
  return c;
}

// Writes 0.digits x 10^point with the separator and the exponent placed at
// random, padded with zeros now and then.
Components Layout(Random& rng, bool negative, const Decimal& d) {
  Components c;
  c.sign = negative ? "-" : (rng.Chance(0.2) ? "+" : "");
  const auto length = static_cast<long>(d.digits.size());
  long before = std::labs(d.point) <= 25 || rng.Chance(0.005) ? d.point : rng.Range(-3, length + 3);
  const long exponent = std::clamp(d.point - before, -4999L, 4999L);
  before = d.point - exponent;
  if (before <= 0) {
    c.fraction = std::string(static_cast<std::size_t>(-before), '0') + d.digits;
  } else if (before < length) {
    c.integer = d.digits.substr(0, static_cast<std::size_t>(before));
    c.fraction = d.digits.substr(static_cast<std::size_t>(before));
  } else {
    c.integer = d.digits + std::string(static_cast<std::size_t>(before - length), '0');
  }
  if (rng.Chance(0.1) || (c.integer.empty() && rng.Chance(0.5))) {
    c.integer.insert(0, static_cast<std::size_t>(rng.Range(1, 3)), '0');
  }
  if (rng.Chance(0.1)) c.fraction.append(static_cast<std::size_t>(rng.Range(1, 3)), '0');
  c.separator = !c.fraction.empty() || c.integer.empty() || rng.Chance(0.1);
  if (exponent != 0 || rng.Chance(0.1)) SetExponent(rng, c, exponent);
  AddBlanks(rng, c);
  return c;
}

// A few significant digits placed anywhere from far below the denormals to
// beyond the largest value; now and then thousands of digits.
Decimal RandomDecimal(Random& rng, bool allowLong, long lowestPoint = -4975,
                      long highestPoint = 4935) {
  const long length = allowLong && rng.Chance(0.003) ? rng.Range(100, 5000) : rng.Range(1, 25);
  Decimal d;
  d.digits = static_cast<char>('1' + rng.Range(0, 8)) + rng.Digits(length - 1);
  d.point = rng.Range(lowestPoint, highestPoint);
  return d;
}

// Where reading changes character: the largest value, the point above it that
// rounds to infinity (ties go to the even infinity), the smallest denormal,
// half of it (a tie that goes to zero), one and a half of it, the smallest
// normal and the point halfway below it.
const std::vector<Decimal>& Boundaries() {
  static const std::vector<Decimal> boundaries = [] {
    std::vector<Decimal> out;
    Mpfr x(96), y(96);
    mpfr_set_ld(x, std::numeric_limits<long double>::max(), MPFR_RNDN);
    out.push_back(ExactDecimal(x));
    mpfr_set_ui_2exp(x, 1, 16384, MPFR_RNDN);
    mpfr_set_ui_2exp(y, 1, 16384 - 65, MPFR_RNDN);
    mpfr_sub(x, x, y, MPFR_RNDN);
    out.push_back(ExactDecimal(x));
    for (const auto& [multiple, power] :
         {std::pair{1, -16445}, std::pair{1, -16446}, std::pair{3, -16446}, std::pair{1, -16382}}) {
      mpfr_set_ui_2exp(x, static_cast<unsigned long>(multiple), power, MPFR_RNDN);
      out.push_back(ExactDecimal(x));
    }
    mpfr_set_ui_2exp(x, 1, -16382, MPFR_RNDN);
    mpfr_set_ui_2exp(y, 1, -16446, MPFR_RNDN);
    mpfr_sub(x, x, y, MPFR_RNDN);
    out.push_back(ExactDecimal(x));
    return out;
  }();
  return boundaries;
}

constexpr std::size_t kLargestExtendedBoundary = 0;

Decimal NearBoundary(Random& rng, const Decimal& boundary, bool allowLong) {
  const auto length = static_cast<long>(boundary.digits.size());
  if (allowLong && rng.Chance(0.04)) {
    if (rng.Chance(0.3)) return boundary;
    return Nudged(boundary, rng.Range(1, 500), rng.Chance(0.5) ? 1 : -1);
  }
  Decimal d = boundary;
  d.digits.resize(static_cast<std::size_t>(std::min(rng.Range(1, 40), length)));
  switch (rng.Range(0, 3)) {
    case 0:
      return d;
    case 1:
      return Nudged(d, 0, 1);
    case 2:
      return Nudged(d, 0, -1);
    default:
      d.digits += rng.Digits(rng.Range(1, 30));
      return d;
  }
}

// The exact point halfway between an extended value and the next one, or a
// value beside it by one unit thousands of digits further down: a reader
// that looks at a limited number of digits rounds these wrongly.
Decimal NearHalfway(Random& rng) {
  unsigned field = 0;
  switch (rng.Range(0, 2)) {
    case 0:
      field = static_cast<unsigned>(rng.Range(0, 2));
      break;
    case 1:
      field = static_cast<unsigned>(rng.Range(32764, 32766));
      break;
    default:
      field = static_cast<unsigned>(rng.Range(1, 32766));
  }
  Mpfr halfway(128), halfUnit(8);
  mpfr_set_ld(halfway, MakeExtended(false, field, rng.Bits()), MPFR_RNDN);
  const long unitPower = field == 0 ? -16445 : static_cast<long>(field) - 16383 - 63;
  mpfr_set_ui_2exp(halfUnit, 1, unitPower - 1, MPFR_RNDN);
  mpfr_add(halfway, halfway, halfUnit, MPFR_RNDN);
  const Decimal exact = ExactDecimal(halfway);
  switch (rng.Range(0, 2)) {
    case 0:
      return exact;
    case 1:
      return Nudged(exact, rng.Range(1, 3000), 1);
    default:
      return Nudged(exact, rng.Range(1, 3000), -1);
  }
}

NumberText RandomNumberText(Random& rng, char separator, bool allowLong) {
  const double kind = static_cast<double>(rng.Range(0, 9999)) / 10000;
  Components c;
  if (kind < 0.45) {
    c = FreeComponents(rng, allowLong);
  } else {
    Decimal d;
    if (kind < 0.93 || (!allowLong && kind >= 0.98)) {
      d = RandomDecimal(rng, allowLong);
    } else if (kind < 0.9985) {
      const auto& boundaries = Boundaries();
      d = NearBoundary(rng,
                       boundaries[static_cast<std::size_t>(
                           rng.Range(0, static_cast<long>(boundaries.size()) - 1))],
                       allowLong);
    } else {
      d = NearHalfway(rng);
    }
    c = Layout(rng, rng.Chance(0.5), d);
  }
  NumberText n = Assemble(c, separator, c.separator && rng.Chance(0.01));
  // Blanks are allowed around the number only: one inside it is refused.
  const auto first = n.text.find_first_not_of(' ');
  const auto last = n.text.find_last_not_of(' ');
  if (first != std::string::npos && first < last && rng.Chance(0.01)) {
    n.text.insert(
        static_cast<std::size_t>(rng.Range(static_cast<long>(first) + 1, static_cast<long>(last))),
        1, ' ');
    n.grammatical = false;
  }
  return n;
}

NumberText ExactText(Random& rng, mpfr_srcptr x, char separator) {
  return Assemble(Layout(rng, mpfr_signbit(x) != 0, ExactDecimal(x)), separator, false);
}

// ---------------------------------------------------------------------------
// The oracles.

Reading ExpectedReading(const NumberText& n) {
  if (!n.grammatical) return {};
  ExponentRange extended(kExtendedEmin, kExtendedEmax);
  Mpfr x(kExtendedPrecision);
  char* end = nullptr;
  const int ternary = mpfr_strtofr(x, n.mpfrText.c_str(), &end, 10, MPFR_RNDN);
  if (*end != '\0') throw std::logic_error("MPFR could not read " + n.mpfrText);
  if (!FitRange(x, ternary)) return {};
  return {false, mpfr_get_ld(x, MPFR_RNDN)};
}

// The general text from MPFR's correctly rounded 18 digits, the 15-digit
// rounding and the layout done here.
std::string ExpectedGeneralText(long double value, char separator) {
  Mpfr x(kExtendedPrecision);
  mpfr_set_ld(x, value, MPFR_RNDN);
  if (mpfr_zero_p(x)) return "0";
  char buffer[24];
  mpfr_exp_t exponent = 0;
  mpfr_get_str(buffer, &exponent, 10, 18, x, MPFR_RNDN);
  std::string_view rounded = buffer;
  std::string out;
  if (rounded.front() == '-') {
    out = "-";
    rounded.remove_prefix(1);
  }
  std::string digits(rounded.substr(0, 15));
  if (rounded[15] >= '5') {
    auto i = static_cast<long>(digits.size()) - 1;
    for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i) {
      digits[static_cast<std::size_t>(i)] = '0';
    }
    if (i < 0) {
      digits = "1";
      ++exponent;
    } else {
      ++digits[static_cast<std::size_t>(i)];
    }
  }
  digits.erase(digits.find_last_not_of('0') + 1);

  const auto e = static_cast<long>(exponent);
  const auto count = static_cast<long>(digits.size());
  if (e > 15 || e < -3) {
    out += digits[0];
    if (count > 1) out += separator + digits.substr(1);
    out += 'E';
    if (e - 1 < 0) out += '-';
    out += std::to_string(std::labs(e - 1));
  } else if (e <= 0) {
    out += '0';
    out += separator;
    out.append(static_cast<std::size_t>(-e), '0');
    out += digits;
  } else if (count <= e) {
    out += digits;
    out.append(static_cast<std::size_t>(e - count), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(e));
    out += separator;
    out += digits.substr(static_cast<std::size_t>(e));
  }
  return out;
}

constexpr double kRatios[3] = {0.618, 1.0, 1.6180339887};  // COP, OP, XOP

// Each operation rounded to extended, each level then rounded to single.
ExpectedLevels ComputeExpectedLevels(long double a, long double b, long double c) {
  ExponentRange extended(kExtendedEmin, kExtendedEmax);
  Mpfr ma(kExtendedPrecision), mb(kExtendedPrecision), mc(kExtendedPrecision);
  Mpfr swing(kExtendedPrecision), ratio(kExtendedPrecision), projected(kExtendedPrecision),
      level(kExtendedPrecision), single(kSinglePrecision);
  mpfr_set_ld(ma, a, MPFR_RNDN);
  mpfr_set_ld(mb, b, MPFR_RNDN);
  mpfr_set_ld(mc, c, MPFR_RNDN);
  ExpectedLevels out;
  if (!FitRange(swing, mpfr_sub(swing, mb, ma, MPFR_RNDN))) return out;
  for (int i = 0; i < 3; ++i) {
    mpfr_set_d(ratio, kRatios[i], MPFR_RNDN);
    if (!FitRange(projected, mpfr_mul(projected, swing, ratio, MPFR_RNDN))) return out;
    if (!FitRange(level, mpfr_add(level, projected, mc, MPFR_RNDN))) return out;
    const int ternary = mpfr_set(single, level, MPFR_RNDN);
    ExponentRange singleRange(kSingleEmin, kSingleEmax);
    if (!FitRange(single, ternary)) return out;
    out.level[i] = mpfr_get_flt(single, MPFR_RNDN);
  }
  out.overflow = false;
  return out;
}

// The label keeps three characters after the first comma; an exponent part
// stays whole.
std::string CutLabel(const std::string& text) {
  const auto comma = text.find(',');
  if (comma == std::string::npos) return text;
  const auto e = text.find('E');
  std::string mantissa = text.substr(0, e);
  if (mantissa.size() > comma + 4) mantissa.resize(comma + 4);
  return e == std::string::npos ? mantissa : mantissa + text.substr(e);
}

// ---------------------------------------------------------------------------
long double RandomExtendedToWrite(Random& rng) {
  const bool negative = rng.Chance(0.5);
  switch (rng.Range(0, 9)) {
    case 0:
    case 1:
    case 2:
      return MakeExtended(negative, static_cast<unsigned>(rng.Range(0, 32766)), rng.Bits());
    case 3:
    case 4:
      // Around the switch between the fixed and the scientific forms.
      return MakeExtended(negative, static_cast<unsigned>(16383 + rng.Range(-20, 60)), rng.Bits());
    case 5:
      return MakeExtended(negative, 0, rng.Bits() >> rng.Range(0, 63));
    default: {
      // The value nearest to a decimal with a 5 in the 16th place, or to a
      // short decimal: the cases the two roundings and the dropped zeros are
      // about; nines make the rounding carry into a new digit.
      std::string digits;
      if (rng.Chance(0.5)) {
        digits = rng.Chance(0.1) ? std::string(15, '9')
                                 : static_cast<char>('1' + rng.Range(0, 8)) + rng.Digits(14);
        // "4995" rounds to 18 digits as "500": up, unlike one rounding to 15.
        constexpr const char* kTails[] = {"5", "5", "5", "4", "50", "499", "4995"};
        digits += kTails[rng.Range(0, 6)];
        digits += rng.Digits(rng.Range(0, 3));
      } else {
        digits = static_cast<char>('1' + rng.Range(0, 8)) + rng.Digits(rng.Range(0, 5));
      }
      const long exponent = rng.Chance(0.7) ? rng.Range(-8, 20) : rng.Range(-4900, 4900);
      const std::string text = (negative ? "-0." : "0.") + digits + "e" + std::to_string(exponent);
      Mpfr x(kExtendedPrecision);
      mpfr_set_str(x, text.c_str(), 10, MPFR_RNDN);
      return mpfr_get_ld(x, MPFR_RNDN);
    }
  }
}

// Operands that put a level right at the edge of the single range,
// 2^128 - 2^103, or an extended intermediate beyond its range.
void EdgeOperands(Random& rng, char separator, NumberText operands[3]) {
  NumberText& a = operands[0];
  NumberText& b = operands[1];
  NumberText& c = operands[2];
  Mpfr edge(kExtendedPrecision), x(kExtendedPrecision), ratio(kExtendedPrecision);
  mpfr_set_ui_2exp(edge, 1, 128, MPFR_RNDN);
  mpfr_set_ui_2exp(x, 1, 103, MPFR_RNDN);
  mpfr_sub(edge, edge, x, MPFR_RNDN);
  if (rng.Chance(0.5)) mpfr_neg(edge, edge, MPFR_RNDN);
  const auto stepped = [&](mpfr_ptr y, long steps) {
    for (long k = 0; k < std::labs(steps); ++k) steps > 0 ? mpfr_nextabove(y) : mpfr_nextbelow(y);
  };
  mpfr_set_zero(x, 1);
  const NumberText zero = ExactText(rng, x, separator);
  switch (rng.Range(0, 4)) {
    case 0:  // OP at the edge; XOP is then far beyond it
      mpfr_set(x, edge, MPFR_RNDN);
      stepped(x, rng.Range(-3, 3));
      a = zero;
      b = ExactText(rng, x, separator);
      c = zero;
      break;
    case 1:  // no swing: all three levels are C
      mpfr_set(x, edge, MPFR_RNDN);
      stepped(x, rng.Range(-3, 3));
      a = RandomNumberText(rng, separator, false);
      b = a;
      c = ExactText(rng, x, separator);
      break;
    case 2:  // XOP at the edge
      mpfr_set_d(ratio, kRatios[2], MPFR_RNDN);
      mpfr_div(x, edge, ratio, MPFR_RNDN);
      stepped(x, rng.Range(-4, 4));
      a = zero;
      b = ExactText(rng, x, separator);
      c = zero;
      break;
    case 3:  // COP at the edge: B = -edge, C = edge + 0.618 edge
      mpfr_set_d(ratio, kRatios[0], MPFR_RNDN);
      mpfr_mul(x, edge, ratio, MPFR_RNDN);
      mpfr_add(x, x, edge, MPFR_RNDN);
      stepped(x, rng.Range(-4, 4));
      a = zero;
      c = ExactText(rng, x, separator);
      mpfr_neg(x, edge, MPFR_RNDN);
      b = ExactText(rng, x, separator);
      break;
    default: {  // near the largest extended value: the swing or XOP's product overflows
      const Decimal& largest = Boundaries()[kLargestExtendedBoundary];
      b = Assemble(Layout(rng, false, NearBoundary(rng, largest, false)), separator, false);
      a = rng.Chance(0.5)
              ? zero
              : Assemble(Layout(rng, true, NearBoundary(rng, largest, false)), separator, false);
      c = RandomNumberText(rng, separator, false);
    }
  }
}

NumberText PriceText(Random& rng, char separator) {
  Components c;
  c.sign = rng.Chance(0.1) ? "-" : (rng.Chance(0.05) ? "+" : "");
  const long whole = rng.Chance(0.3) ? 0 : rng.Range(0, 100'000);
  c.integer = std::to_string(whole);
  c.fraction = rng.Digits(rng.Range(0, 8));
  if (whole == 0 && !c.fraction.empty() && rng.Chance(0.3)) c.integer.clear();
  c.separator = !c.fraction.empty() || rng.Chance(0.05);
  AddBlanks(rng, c);
  return Assemble(c, separator, c.separator && rng.Chance(0.003));
}

NumberText Operand(Random& rng, char separator) {
  if (rng.Chance(0.003)) return {};  // an empty field
  if (rng.Chance(0.6)) return PriceText(rng, separator);
  if (rng.Chance(0.5)) {
    // Anywhere in the single range, its denormals included.
    return Assemble(Layout(rng, rng.Chance(0.5), RandomDecimal(rng, false, -46, 40)), separator,
                    false);
  }
  return RandomNumberText(rng, separator, false);
}

void RandomOperands(Random& rng, char separator, NumberText operands[3]) {
  if (rng.Chance(0.05)) {
    EdgeOperands(rng, separator, operands);
  } else {
    for (int i = 0; i < 3; ++i) operands[i] = Operand(rng, separator);
  }
}

ExpectedTargets ComputeExpectedTargets(const NumberText& a, const NumberText& b,
                                       const NumberText& c, char separator) {
  ExpectedTargets out;
  out.a = ExpectedReading(a);
  out.b = ExpectedReading(b);
  out.c = ExpectedReading(c);
  const NumberText* refused = nullptr;
  for (const auto& [text, reading] :
       {std::pair{&b, &out.b}, std::pair{&a, &out.a}, std::pair{&c, &out.c}}) {
    if (reading->refused) {
      refused = text;
      break;
    }
  }
  const bool anyEmpty = a.text.empty() || b.text.empty() || c.text.empty();
  if (refused == nullptr) out.levels = ComputeExpectedLevels(out.a.value, out.b.value, out.c.value);
  out.computed = !anyEmpty && refused == nullptr;
  if (anyEmpty) {
    out.outcome = "COP = |OP = |XOP = ";
  } else if (refused != nullptr) {
    out.outcome = "ConversionError '" + refused->text + "'";
  } else if (out.levels.overflow) {
    out.outcome = "OverflowError";
  } else {
    const char* const prefixes[3] = {"COP = ", "OP = ", "XOP = "};
    for (int k = 0; k < 3; ++k) {
      if (k > 0) out.outcome += '|';
      out.outcome += prefixes[k] + CutLabel(ExpectedGeneralText(out.levels.level[k], separator));
    }
  }
  return out;
}

}  // namespace oracle
