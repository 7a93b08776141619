#pragma once

#include "core/api/api_exception.h"
#include "core/async/owned_task.h"
#include "core/json.h"
#include "core/session/workspace_mode.h"
#include "core/theme/theme_controller.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace orvanta {
class PageActions;
class AppDialogActions;
class WorkspaceModeCards;
} // namespace orvanta

namespace orvanta::shell {

// A row of a sheet: optional leading icon, title, optional subtitle, and a
// check mark at the end when selected.
class ShellSheetRow final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShellSheetRow)

public:
    ShellSheetRow(const QString& icon, const QString& title, const QString& subtitle, bool selected,
                  QWidget* parent = nullptr);

    QString subtitle() const { return m_subtitle; }
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    QString m_subtitle;
    bool m_selected;
};

// The store switch: a heading, one row per store, then "new store". Closes
// with the chosen store's id, or -1 for a new store.
class StoreSwitchSheet final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StoreSwitchSheet)

public:
    static constexpr qint64 newStore = -1;

    StoreSwitchSheet(const Json& stores, std::optional<qint64> currentStoreId, QWidget* parent = nullptr);

    QLabel* heading() const { return m_heading; }
    const QList<ShellSheetRow*>& storeRows() const { return m_rows; }
    ShellSheetRow* newStoreRow() const { return m_newStore; }

private:
    QLabel* m_heading;
    QList<ShellSheetRow*> m_rows;
    ShellSheetRow* m_newStore;
};

struct NewStoreRequest
{
    QString name; // trimmed, never empty
    WorkspaceMode mode;
};

// The store-creation form: name, kind of store, "create" and cancel. Texts
// are Persian in both languages. An empty name is refused silently. "Create"
// hands the request to `submit`, which answers the failure to show or nothing
// when the form may close; the form keeps the name while it fails. After a
// failure whose outcome is unknown the store may exist: "create" is offered
// no more.
class CreateStoreForm final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CreateStoreForm)

public:
    using Submit = std::function<OwnedTask<std::optional<ApiException>>(NewStoreRequest)>;

    explicit CreateStoreForm(Submit submit, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    WorkspaceModeCards* modeCards() const { return m_cards; }
    AppDialogActions* actions() const { return m_actions; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* outcomeUnknownLabel() const { return m_unknownNote; }
    bool isBusy() const;

    // What "create" sends, when the name is not blank.
    std::optional<NewStoreRequest> request() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    OwnedTask<> submitRequest();

    Submit m_submit;
    QLineEdit* m_name;
    WorkspaceModeCards* m_cards;
    QLabel* m_error;
    QLabel* m_unknownNote;
    AppDialogActions* m_actions;
    // One request at a time; the form waits for it.
    PageActions* m_sending;
};

// Confirmation of a switch to the other workspace mode. Closes with true.
class WorkspaceModeSwitchForm final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkspaceModeSwitchForm)

public:
    explicit WorkspaceModeSwitchForm(WorkspaceMode target, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }
    AppDialogActions* actions() const { return m_actions; }

private:
    QLabel* m_title;
    QLabel* m_message;
    AppDialogActions* m_actions;
};

// The theme choice: system, light, dark; choosing one applies it and closes.
class ThemeSheet final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThemeSheet)

public:
    explicit ThemeSheet(ThemeController& controller, QWidget* parent = nullptr);

    QLabel* heading() const { return m_heading; }
    QRadioButton* button(ThemeController::ThemeMode mode) const;

private:
    QLabel* m_heading;
    QList<std::pair<ThemeController::ThemeMode, QRadioButton*>> m_buttons;
};

// The ways to add a product that a sheet offers.
enum class AddProductWay { manual, import };

// Each completes when its sheet or dialog closes; nothing when dismissed.
// The sheet offers the ways whose pages exist.
QCoro::Task<std::optional<AddProductWay>> showAddProductSheet(QWidget* context, bool manual, bool import);
QCoro::Task<std::optional<qint64>> showStoreSwitchSheet(QWidget* context, Json stores,
                                                        std::optional<qint64> currentStoreId);
// True when the form closed after a successful submit. The form closes when
// the context goes (its submit belongs to the context).
QCoro::Task<bool> showCreateStoreDialog(QWidget* context, CreateStoreForm::Submit submit);
QCoro::Task<bool> showWorkspaceModeSwitchDialog(QWidget* context, WorkspaceMode target);
QCoro::Task<> showThemeSheet(QWidget* context, ThemeController& controller);

} // namespace orvanta::shell
