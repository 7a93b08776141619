#pragma once

#include "core/json.h"
#include "core/widgets/app_page.h"

#include <optional>

class QVBoxLayout;
class QPushButton;

namespace orvanta {
class EditSession;
class SessionState;
} // namespace orvanta

namespace orvanta::catalog {

// The store's categories: one flat list in the backend's order, created,
// edited, deleted and moved up or down (the whole order sent, one reorder at
// a time). Synced WordPress categories keep their name and cannot be deleted.
class CategoriesPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoriesPage)

public:
    explicit CategoriesPage(SessionState& session, QWidget* parent = nullptr);
    ~CategoriesPage() override;

    const Json& categoryList() const { return m_categories; }
    bool isBusy() const;
    bool isReordering() const;

    OwnedTask<> showEditor(std::optional<Json> existing);
    OwnedTask<> deleteCategory(Json category);
    OwnedTask<> move(int index, int delta);

    // The second line of a row.
    static QString subtitleOf(const Json& category);
    static std::optional<qint64> idOf(const Json& category);
    static bool isSynced(const Json& category);

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    // The ids in the order shown; rows arranged in the order of `ids`.
    Json shownOrder() const;
    void arrange(const Json& ids);

    SessionState& m_session;
    Json m_categories = Json::array();
    // The order as a form: one reorder at a time, moves made meanwhile sent
    // after it as one order; a reload keeps an order not yet stored.
    EditSession* m_order;
    QVBoxLayout* m_rows = nullptr;
    QWidget* m_empty = nullptr;
    QPushButton* m_add = nullptr;
};

} // namespace orvanta::catalog
