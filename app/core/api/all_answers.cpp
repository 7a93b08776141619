/*
 * Awaits the requests in list order and holds back failures until the loop ends, so the
 * ApiException rethrown is the first by position, not by time.
 */
#include "core/api/all_answers.h"

#include "core/api/api_exception.h"

#include <optional>

namespace orvanta {

QCoro::Task<Json> allAnswers(std::vector<QCoro::Task<Json>> requests)
{
    Json answers = Json::array();
    std::optional<ApiException> failure;
    for (auto& request : requests) {
        try {
            answers.push_back(co_await std::move(request));
        } catch (const ApiException& e) {
            if (!failure)
                failure = e;
            answers.push_back(Json());
        }
    }
    if (failure)
        throw *failure;
    co_return answers;
}

} // namespace orvanta
