#include "features/todos/todos_routes.h"

#include "core/widgets/routes.h"
#include "features/todos/todos_page.h"

namespace orvanta::todos {

void registerTodosRoutes()
{
    Routes::addPage(RouteId::todos, [](const RouteArgs& a) -> QWidget* { return new TodosPage(*a.session); });
}

} // namespace orvanta::todos
