// The core against the C library doing the nearest job on the x87's long
// double: strtold for reading, snprintf("%.17Le") for the 18 correctly
// rounded digits of writing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/decimal_text.h"
#include "core/extended_x87.h"
#include "core/numeric_key_filter.h"
#include "core/target_levels.h"

namespace {

// Short texts as typed into the fields, once with ',' for the core and once
// with '.' for strtold.
const std::u16string kShortTexts[] = {u"0,184", u"0,05", u"1,6180339887", u"12345,678", u"7"};
const char* const kShortTextsC[] = {"0.184", "0.05", "1.6180339887", "12345.678", "7"};

// What the program formats: levels, single values widened.
const core::Extended kLevels[] = {0.156811997294426f, 0.208000004291534f, 0.29081654548645f, 4.0f,
                                  6.17999976384453e-5f};
// Values using all 64 significand bits, which take the general path.
const core::Extended kExtendedValues[] = {core::ParseDecimalText(u"0,156811997294426", u','),
                                          core::ParseDecimalText(u"0,208000004291534", u','),
                                          core::ParseDecimalText(u"1,6180339887", u','),
                                          core::ParseDecimalText(u"1E-300", u','),
                                          core::ParseDecimalText(u"6,17999976384453E-5", u',')};
// Far from 1, where the digits need big integers: the largest value, a
// denormal and two large and small exponents.
const core::Extended kFarValues[] = {core::Extended::FromBits(false, 0x7FFE, ~std::uint64_t{0}),
                                     core::Extended::FromBits(false, 0, 0x0123'4567'89AB'CDEF),
                                     core::ParseDecimalText(u"1,2345678901234567E4000", u','),
                                     core::ParseDecimalText(u"9,87654321E-3000", u','),
                                     core::ParseDecimalText(u"3,14159265358979E300", u',')};

void BM_CalculateTargets(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(core::CalculateTargets(u"0,05", u"0,184", u"0,074", u','));
  }
}
BENCHMARK(BM_CalculateTargets);

void BM_ParseDecimalText(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& text : kShortTexts) {
      benchmark::DoNotOptimize(core::ParseDecimalText(text, u','));
    }
  }
}
BENCHMARK(BM_ParseDecimalText);

void BM_Strtold(benchmark::State& state) {
  for (auto _ : state) {
    for (const char* text : kShortTextsC) benchmark::DoNotOptimize(std::strtold(text, nullptr));
  }
}
BENCHMARK(BM_Strtold);

template <const core::Extended (&kValues)[5]>
void BM_FormatGeneralText(benchmark::State& state) {
  for (auto _ : state) {
    for (const core::Extended value : kValues) {
      benchmark::DoNotOptimize(core::FormatGeneralText(value, u','));
    }
  }
}
BENCHMARK(BM_FormatGeneralText<kLevels>)->Name("BM_FormatGeneralText/levels");
BENCHMARK(BM_FormatGeneralText<kExtendedValues>)->Name("BM_FormatGeneralText/extended");
BENCHMARK(BM_FormatGeneralText<kFarValues>)->Name("BM_FormatGeneralText/far");

template <const core::Extended (&kValues)[5]>
void BM_Snprintf17Le(benchmark::State& state) {
  char buffer[64];
  for (auto _ : state) {
    for (const core::Extended value : kValues) {
      benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.17Le", core::ToX87(value)));
      benchmark::ClobberMemory();
    }
  }
}
BENCHMARK(BM_Snprintf17Le<kLevels>)->Name("BM_Snprintf17Le/levels");
BENCHMARK(BM_Snprintf17Le<kExtendedValues>)->Name("BM_Snprintf17Le/extended");
BENCHMARK(BM_Snprintf17Le<kFarValues>)->Name("BM_Snprintf17Le/far");

void BM_ParseLongDigits(benchmark::State& state) {
  std::u16string text = u"0,";
  for (std::size_t i = 2; i < static_cast<std::size_t>(state.range(0)); ++i) {
    text += static_cast<char16_t>(u'0' + (i * 7) % 10);
  }
  for (auto _ : state) benchmark::DoNotOptimize(core::ParseDecimalText(text, u','));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ParseLongDigits)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// A commit of digits with a comma in it, into a field that holds a number:
// one call for the whole text, against the key filter called for each
// character with the field's text and what was kept so far joined anew (what
// the fields did before), which grows with the square of the length.
std::u16string CommittedDigits(std::int64_t length) {
  std::u16string text(static_cast<std::size_t>(length), u'5');
  text[text.size() / 2] = u',';
  return text;
}

void BM_TypeNumericText(benchmark::State& state) {
  const std::u16string committed = CommittedDigits(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(core::TypeNumericText(committed, {u"12", 2, 2}, u','));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_TypeNumericText)->Arg(2000)->Arg(20000)->Arg(60000);

void BM_FilterKeyByKey(benchmark::State& state) {
  const std::u16string committed = CommittedDigits(state.range(0));
  for (auto _ : state) {
    const std::u16string field = u"12";
    std::u16string kept;
    for (const char16_t key : committed) {
      const std::u16string current = field + kept;
      if (const auto typed = core::FilterNumericKey(key, current, u',')) kept += *typed;
    }
    benchmark::DoNotOptimize(kept);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FilterKeyByKey)->Arg(2000)->Arg(20000)->Arg(60000);

}  // namespace
