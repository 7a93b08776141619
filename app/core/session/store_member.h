#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

namespace orvanta {

// A member of the current store, one item of "/stores/current/members": read
// by the team pages and by whoever offers members as assignees.
struct StoreMember
{
    // The first of the user's name, phone and e-mail that is not blank, else
    // "عضو تیم".
    static QString displayName(const Json& member);
    // "user_id", else "user"."id": an integer, a number cut to one, or digits.
    static std::optional<qint64> userId(const Json& member);

    StoreMember() = delete;
};

} // namespace orvanta
