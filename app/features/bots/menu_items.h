#pragma once

#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvanta::bots::menu {

// A menu item as the page edits it: "key", "kind", "label", "is_active",
// "solo_row", "position" (only to sort a loaded list), "style" (null: the
// default look) and the four optional texts "icon_custom_emoji_id", "url",
// "web_app_url" and "reply_text", as typed.
Json itemOf(const Json& record);
// The item as a save writes it, at its place in the list: a system item's
// kind is "system", texts trimmed, an empty optional text null.
Json itemBody(const Json& item, int position);
// Custom items' keys begin with "custom_"; every other item is the system's.
bool isSystem(const Json& item);
// Loaded items in the order of their positions (equal ones as they came).
Json sortedByPosition(Json items);
// "custom_" and the milliseconds since the epoch, moved on until no item has it.
QString newCustomKey(const Json& items, qint64 nowMillis);
// A new custom button: kind "message", label "دکمه جدید", active.
Json newCustomItem(const QString& key, int position);
// The heading of a system item's card: the label of its key, or the key.
QString systemLabel(const QString& key);

// The rows the bot's keyboard shows: the active items' labels ("—" when
// blank), `perRow` to a row (held within 1 to 4); an item with its own row,
// and the first active item when `firstAlone`, stands alone.
QList<QStringList> previewRows(const Json& items, int perRow, bool firstAlone);

// The preview of the rows: equal cells per row, each label centred on one line.
class MenuPreview final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MenuPreview)

public:
    explicit MenuPreview(QWidget* parent = nullptr);

    void setRows(QList<QStringList> rows);
    const QList<QStringList>& rows() const { return m_rows; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QStringList> m_rows;
};

// One item's card: heading, delete (custom items), move up and down, the
// kind (custom items), label, active and own-row switches, style, custom
// emoji and the field the kind needs.
class MenuItemCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MenuItemCard)

public:
    struct Actions
    {
        // A field changed: its key and new value.
        std::function<void(const QString& field, const Json& value)> edited;
        std::function<void()> moveUp;
        std::function<void()> moveDown;
        std::function<void()> remove;
        // Disables a control while the page writes.
        std::function<void(QWidget*)> guard;
    };

    MenuItemCard(const Json& item, bool first, bool last, Actions actions, QWidget* parent = nullptr);

    QLineEdit* labelField() const { return m_label; }
    QCheckBox* activeSwitch() const { return m_active; }
    QCheckBox* soloSwitch() const { return m_solo; }
    QComboBox* kindBox() const { return m_kind; }
    QComboBox* styleBox() const { return m_style; }
    QLineEdit* emojiField() const { return m_emoji; }
    QLineEdit* urlField() const { return m_url; }
    QLineEdit* webAppField() const { return m_webApp; }
    QPlainTextEdit* replyField() const { return m_reply; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* upButton() const { return m_up; }
    QPushButton* downButton() const { return m_down; }

private:
    void showKindField(const QString& kind);

    Actions m_actions;
    QLineEdit* m_label = nullptr;
    QCheckBox* m_active = nullptr;
    QCheckBox* m_solo = nullptr;
    QComboBox* m_kind = nullptr;
    QComboBox* m_style = nullptr;
    QLineEdit* m_emoji = nullptr;
    QWidget* m_urlBlock = nullptr;
    QLineEdit* m_url = nullptr;
    QWidget* m_webAppBlock = nullptr;
    QLineEdit* m_webApp = nullptr;
    QWidget* m_replyBlock = nullptr;
    QPlainTextEdit* m_reply = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
};

} // namespace orvanta::bots::menu
