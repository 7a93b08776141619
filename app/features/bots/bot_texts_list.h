#pragma once

#include "core/json.h"
#include "core/widgets/record_row_delegate.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orvanta {
class RecordListView;
}

namespace orvanta::bots::texts {

// A card of the texts list, as the list shows it: the item's "key",
// "label", "description" and "default", and what the form holds now:
// "value", whether it shows the button settings ("button"), "style",
// "icon_custom_emoji_id", "url", "web_app_url", whether "advanced" is open,
// and "editing" for the one card an editor stands on.
Json cardRecord(const Json& item, const Json& value, const Json& meta, bool buttonsTab, bool advanced);

// Where a click on a painted card lands.
enum class CardPart {
    reset = int(RecordRowPart::custom),
    value,
    style,
    emoji,
    advanced,
    url,
    webApp,
};

// Paints the cards of a tab: a card is painted, never built, so a list of
// hundreds of texts opens and scrolls as fast as a plain list. The card the
// user works on gets an editor of real fields over it (one at a time).
class TextCardDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextCardDelegate)

public:
    explicit TextCardDelegate(QObject* parent = nullptr);

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;
    RecordRowPart partAt(const Json& record, const QRect& rect, const QPoint& pos, bool rightToLeft) const override;

    // While the page writes, the painted "پیش‌فرض" is drawn disabled.
    void setActionsEnabled(bool enabled) { m_actionsEnabled = enabled; }
    bool actionsEnabled() const { return m_actionsEnabled; }

    // The editor over a card: made by the factory, as high as it wants.
    using EditorFactory = std::function<QWidget*(QWidget* parent, int row)>;
    void setEditorFactory(EditorFactory factory) { m_factory = std::move(factory); }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

private:
    bool m_actionsEnabled = true;
    EditorFactory m_factory;
    mutable QPointer<QWidget> m_editor;
};

// The list a tab of texts stands in: the list core with these cards, 16
// apart, opening editors only when told.
RecordListView* makeCardList(TextCardDelegate* delegate, QWidget* parent = nullptr);

// The real fields of one card: its title and "پیش‌فرض", the description,
// the value, and for buttons the style, the custom emoji and the
// collapsible overrides. Every change goes to the form at once.
class TextCardEditor final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextCardEditor)

public:
    struct Actions
    {
        std::function<void(const QString& text)> valueEdited;
        std::function<void(const Json& meta)> metaEdited;
        std::function<void()> reset;
        std::function<void(bool open)> advancedToggled;
    };

    TextCardEditor(const Json& record, Actions actions, QWidget* parent = nullptr);

    const QString& key() const { return m_key; }
    QPlainTextEdit* valueField() const { return m_value; }
    QComboBox* styleBox() const { return m_style; }
    QLineEdit* emojiField() const { return m_emoji; }
    QToolButton* advancedButton() const { return m_advanced; }
    QLineEdit* urlField() const { return m_url; }
    QLineEdit* webAppField() const { return m_webApp; }
    QPushButton* resetButton() const { return m_reset; }

    // Shows what the form holds now, changing only the fields that differ.
    void refresh(const Json& record);
    // Puts the cursor in the part clicked.
    void focusPart(CardPart part);
    // The height the editor takes at a width.
    int heightAt(int width) const;

signals:
    void heightChanged();

protected:
    // The value's lines follow the width it is given.
    void resizeEvent(QResizeEvent* event) override;

private:
    Json meta() const;
    void fitValue();

    QString m_key;
    Actions m_actions;
    bool m_button = false;
    int m_minLines = 2;
    int m_maxLines = 6;
    QPlainTextEdit* m_value = nullptr;
    QComboBox* m_style = nullptr;
    QLineEdit* m_emoji = nullptr;
    QToolButton* m_advanced = nullptr;
    QWidget* m_overrides = nullptr;
    QLineEdit* m_url = nullptr;
    QLineEdit* m_webApp = nullptr;
    QPushButton* m_reset = nullptr;
};

} // namespace orvanta::bots::texts
