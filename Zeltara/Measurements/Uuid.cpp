/*
 * Creates random UUIDs, prints them and hashes them for unordered containers.
 */
#include "Zeltara/Measurements/Uuid.hpp"

#include "ZeltCore/util/UUID.hpp"

namespace zeltara {

Uuid Uuid::random() {
    return Uuid{zelt::uuid::randomBytes()};
}

std::string Uuid::text() const {
    return zelt::uuid::text(bytes);
}

}  // namespace zeltara

std::size_t std::hash<zeltara::Uuid>::operator()(const zeltara::Uuid& uuid) const noexcept {
    std::size_t h = 0;
    // Multiplying at each step makes a byte's position count; overflow simply wraps in the
    // unsigned type.
    for (auto b : uuid.bytes) h = h * 131 + b;
    return h;
}
