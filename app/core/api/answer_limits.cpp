/*
 * Keeps the one mutable set of limits that callers share.
 */
#include "core/api/answer_limits.h"

namespace orvanta {

AnswerLimits& AnswerLimits::current()
{
    static AnswerLimits limits;
    return limits;
}

} // namespace orvanta
