#pragma once

#include "dev_server.h"

#include <string>
#include <vector>

namespace orvanta::test {

// Cuts a value down to what a shape names, as a backend that sends only
// those keys would. An object shape keeps the keys it names, each cut by its
// own shape (null keeps the value whole), and the others only when it names
// "*" (to reach into one key of a record and leave the rest); an array shape
// of one element cuts every item by it. A value of another type than its
// shape stays as it is.
inline void keepOnly(devserver::Json& value, const devserver::Json& shape)
{
    if (shape.is_object() && value.is_object()) {
        std::vector<std::string> dropped;
        for (const auto& [key, kept] : value.items()) {
            if (!shape.contains(key) && !shape.contains("*"))
                dropped.push_back(key);
        }
        for (const std::string& key : dropped)
            value.erase(key);
        for (auto& [key, kept] : value.items()) {
            if (shape.contains(key))
                keepOnly(kept, shape[key]);
        }
    } else if (shape.is_array() && shape.size() == 1 && value.is_array()) {
        for (devserver::Json& item : value)
            keepOnly(item, shape[0]);
    }
}

} // namespace orvanta::test
