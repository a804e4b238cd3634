#pragma once
// The name and version the banner and --version show.
namespace shell {
inline constexpr const char* version = "ZARVIK 1.0";
}
