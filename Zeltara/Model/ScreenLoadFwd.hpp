#pragma once

// Names ScreenLoad (Zeltara/Model/ScreenLoad.hpp) for headers that only hold one.

namespace zeltara {

// The key of a load that has none.
struct NoKey {
    bool operator==(const NoKey&) const = default;
};

template <class Result, class Key = NoKey>
class ScreenLoad;

}  // namespace zeltara
