#pragma once

// Read only by the precompiled header of the widget layer and the areas: the
// headers nearly every page includes, and the coroutine and record code they
// all instantiate, parsed and instantiated once instead of in every source.
#include "core/json.h"

#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/async/owned_task.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_page.h"
#include "core/widgets/ui.h"

#include <QCoroTask>

namespace orvanta::pch_detail {

inline QCoro::Task<Json> instantiateRecordTask()
{
    co_return Json::object();
}

inline QCoro::Task<> instantiateTask()
{
    const Json record = co_await instantiateRecordTask();
    (void)record;
}

inline OwnedTask<> instantiateOwnedTask()
{
    co_await instantiateTask();
}

} // namespace orvanta::pch_detail
