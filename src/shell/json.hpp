#pragma once
// One JSON type for the whole native side. Ordered, because several answers and stored
// records have a fixed key order that pages and stored files rely on.
#include <nlohmann/json.hpp>

namespace shell {
using Json = nlohmann::ordered_json;
}
