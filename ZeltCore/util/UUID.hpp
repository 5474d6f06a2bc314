#pragma once

// Random identifiers of conversations, messages and tool steps, kept as their canonical text.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelt::uuid {

using Bytes = std::array<std::uint8_t, 16>;

// The 16 bytes of a new random (version 4) UUID. Safe to call from any thread.
Bytes randomBytes();
// Canonical text form in upper case of 16 bytes.
std::string text(const Bytes& bytes);

// A new random (version 4) UUID in canonical upper-case form,
// "E621E1F8-C36C-495A-93FC-0C247A3E6E5F". Safe to call from any thread.
std::string random();

// `text` in canonical upper-case form when it is a UUID in 8-4-4-4-12 hexadecimal groups of
// either case; nothing otherwise.
std::optional<std::string> canonical(std::string_view text);

}  // namespace zelt::uuid
