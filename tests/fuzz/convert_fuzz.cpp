// The converter of the built-in key table, both ways, on any bytes.
//
// Keys to Unicode and back give every byte again (a file round-trips whatever it holds), and
// so the keys that any text converts to survive the trip too. What has no key is the
// placeholder, or left out when asked, and counted the same either way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "unicode/convert.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ztext::Converter& converter = ztext::builtin_converter();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The bytes as keys.
  const ztext::FromUnicode back = converter.from_unicode(converter.to_unicode(bytes));
  require(back.keys == bytes);
  require(back.placeholders == 0);

  // The bytes as text.
  const ztext::FromUnicode keys = converter.from_unicode(bytes);
  require(converter.from_unicode(converter.to_unicode(keys.keys)).keys == keys.keys);
  const ztext::FromUnicode dropped = converter.from_unicode(bytes, true);
  require(dropped.placeholders == keys.placeholders);
  require(dropped.keys.size() + dropped.placeholders == keys.keys.size());
  return 0;
}
