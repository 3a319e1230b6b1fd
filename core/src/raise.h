#pragma once

#include <cstdlib>

namespace core::detail {

// Throws the error. A target built without exceptions (WebAssembly under
// WASI has none) cannot deliver it: there the program must use the Try...
// functions, which report errors as values, and reaching this is a fault.
template <typename Error>
[[noreturn]] void Raise(const Error& error) {
#if defined(__cpp_exceptions)
  throw error;
#else
  static_cast<void>(error);
  std::abort();
#endif
}

}  // namespace core::detail
