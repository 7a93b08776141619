#pragma once

#include "core/json.h"

#include <QString>

namespace orvanta {

// A user's role in a store ("owner", "admin", "order_manager", …).
struct StoreRoles
{
    // The role's label in the current language; an unknown role as it is,
    // a missing one as the empty text.
    static QString label(const Json& role);
    // The manager test: the store's "role" is "owner" or "admin" (false for a null store).
    static bool canManage(const Json& store);

    StoreRoles() = delete;
};

} // namespace orvanta
