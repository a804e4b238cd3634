#pragma once
// The PC's code page: what a byte that is not UTF-8 shows as on the console.
namespace platform {
extern const char32_t cp437_to_unicode[256];
}
