// The local backend's sample records and answers with their numbers
// mutated, through every record reader and formatter (record_sweep). The
// first byte picks a sample; a second byte alone replaces every number of it
// with one hostile number; more bytes say which numbers become what: a
// hostile number, or any double the input spells out. Each run reads a
// bounded part of the sample, so the fuzzer runs many.
#include "record_sweep.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace orvanta;

// Values read a run: a sample's first records, which is where its numbers vary.
constexpr int kBudget = 250;

std::vector<Json>& samples()
{
    static std::vector<Json> loaded;
    return loaded;
}

void loadFolder(const QString& path)
{
    const QDir dir(path);
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        Json value = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
        if (!value.is_discarded())
            samples().push_back(std::move(value));
    }
}

void collectNumbers(Json& value, std::vector<Json*>& numbers)
{
    if (value.is_number()) {
        numbers.push_back(&value);
        return;
    }
    if (value.is_structured()) {
        for (Json& child : value)
            collectNumbers(child, numbers);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    loadFolder(QStringLiteral(ORVANTA_SAMPLE_DATA_DIR));
    loadFolder(QStringLiteral(ORVANTA_SAMPLE_ANSWERS_DIR));
    if (samples().empty())
        __builtin_trap(); // nothing to start from: the paths are wrong
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const Json& sample = samples()[data[0] % samples().size()];
    const std::vector<Json>& hostile = record_sweep::hostileNumbers();
    if (size == 1) {
        record_sweep::sweep(sample, kBudget);
        return 0;
    }
    if (size == 2) {
        const Json& number = hostile[data[1] % hostile.size()];
        record_sweep::sweep(record_sweep::withEveryNumber(sample, number), kBudget, number.is_string());
        return 0;
    }

    Json document = sample;
    std::vector<Json*> numbers;
    collectNumbers(document, numbers);
    if (numbers.empty())
        return 0;
    // Three bytes a change: which number (two bytes) and what it becomes
    // (one): a hostile number, or the double of the next eight bytes.
    bool texts = false;
    size_t at = 1;
    while (at + 3 <= size) {
        const size_t which = (size_t(data[at]) | size_t(data[at + 1]) << 8) % numbers.size();
        const uint8_t kind = data[at + 2];
        at += 3;
        if (kind < hostile.size()) {
            *numbers[which] = hostile[kind];
            texts = texts || hostile[kind].is_string();
        } else if (at + 8 <= size) {
            double d = 0;
            std::memcpy(&d, data + at, sizeof d);
            at += 8;
            *numbers[which] = Json(d);
        } else {
            *numbers[which] = Json(int64_t(kind) << 56);
        }
    }
    record_sweep::sweep(document, kBudget, texts);
    return 0;
}
