#pragma once

#include <string>

namespace orvanta::devserver::catalog {

// A product picture drawn for the sample shop: a PNG of a simple object
// (vase, bowl, frame, rug …, by the key's first word) on a tinted ground.
// The same key always gives the same picture; empty for a key of no object.
std::string productArtPng(const std::string& key);

} // namespace orvanta::devserver::catalog
