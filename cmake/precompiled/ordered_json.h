#pragma once

// Read only by the precompiled headers (the app's, the local backend's and the
// tests'). Records are one instantiation of a large template; using its
// common members here makes a precompiled header carry their code, so each
// source does not instantiate them again.
#include <nlohmann/json.hpp>

#include <string>

namespace orvanta_precompiled {

using Record = nlohmann::ordered_json;

inline void instantiateOrderedJson()
{
    Record record = Record::object();
    Record list = Record::array();
    record["text"] = "a";
    record["number"] = 1;
    record["count"] = 1LL;
    record["real"] = 1.5;
    record["flag"] = true;
    record["none"] = nullptr;
    record["text2"] = std::string("b");
    list.push_back(record);
    list.push_back(Record{{"id", 1}, {"name", "x"}});
    list.emplace_back(2);
    Record copy = record;
    copy = list;
    copy.erase("text");
    copy.insert(copy.end(), record);
    const Record& view = record;
    (void)view.value("text", std::string());
    (void)view.value("number", 0);
    (void)view.value("count", 0LL);
    (void)view.value("real", 0.0);
    (void)view.value("flag", false);
    (void)view.value("none", Record());
    (void)view.contains("text");
    (void)view.find("text");
    (void)view.at("text");
    (void)view["text"];
    (void)view.is_object();
    (void)view.is_array();
    (void)view.is_null();
    (void)view.is_string();
    (void)view.is_number();
    (void)view.is_boolean();
    (void)view.get<std::string>();
    (void)view.get<double>();
    (void)view.get<long long>();
    (void)view.get<int>();
    (void)view.get<bool>();
    (void)view.dump();
    (void)view.size();
    (void)view.empty();
    (void)(view == copy);
    for (const auto& item : view.items())
        (void)item.key();
    for (const Record& item : view)
        (void)item;
    (void)Record::parse(std::string("{}"), nullptr, false);
}

} // namespace orvanta_precompiled
