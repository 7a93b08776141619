#pragma once

#include <QtGlobal>

// Build settings (megabytes); the defaults hold for builds that do not pass them.
#ifndef ORVANTA_JSON_ANSWER_LIMIT_MB
#define ORVANTA_JSON_ANSWER_LIMIT_MB 32
#endif
#ifndef ORVANTA_FILE_ANSWER_LIMIT_MB
#define ORVANTA_FILE_ANSWER_LIMIT_MB 64
#endif

namespace orvanta {

// The most bytes of a body the client takes for each kind of answer; a body
// past its limit is aborted as it arrives and ends as an error. Held in one
// place so tests can lower them.
struct AnswerLimits
{
    static constexpr qint64 kMiB = 1024 * 1024;

    qint64 json = qint64(ORVANTA_JSON_ANSWER_LIMIT_MB) * kMiB;
    // getBytes and postBytes: exported sheets and printed documents.
    qint64 file = qint64(ORVANTA_FILE_ANSWER_LIMIT_MB) * kMiB;
    // A product or chat picture of the cached image widget.
    qint64 image = 16 * kMiB;
    // The update check's manifest: a few versions and links.
    qint64 updateManifest = 1 * kMiB;
    // What the product importer reads from outside sites: an answer, a page
    // or a picture.
    qint64 importAnswer = 10 * kMiB;

    static AnswerLimits& current();
};

// Swaps in other limits for the life of a test.
class ScopedAnswerLimits
{
public:
    explicit ScopedAnswerLimits(const AnswerLimits& limits)
        : m_saved(AnswerLimits::current())
    {
        AnswerLimits::current() = limits;
    }
    ~ScopedAnswerLimits() { AnswerLimits::current() = m_saved; }
    ScopedAnswerLimits(const ScopedAnswerLimits&) = delete;
    ScopedAnswerLimits& operator=(const ScopedAnswerLimits&) = delete;

private:
    AnswerLimits m_saved;
};

} // namespace orvanta
