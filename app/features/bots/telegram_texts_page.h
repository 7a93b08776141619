#pragma once

#include "features/bots/bot_page.h"
#include "features/bots/bot_texts_list.h"

#include <QHash>
#include <QPointer>
#include <QSet>

class QLabel;
class QTabBar;

namespace orvanta {
class RecordListView;
}

namespace orvanta::bots {

// Every message and button label of a bot, reworded or put back to its
// default, with the buttons' styles, custom emoji and link overrides. The
// backend lists the items; each tab paints its cards on the list core and
// the card the user works on gets real fields, so hundreds of texts open at
// once. Each item's value and each button's meta is a field of the form of
// its own: a reload, or a save's answer, keeps what was typed in the others.
class TelegramTextsPage final : public BotPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TelegramTextsPage)

public:
    TelegramTextsPage(SessionState& session, bool bale);
    ~TelegramTextsPage() override;

    const Json& items() const { return m_items; }
    RecordListView* list() const { return m_list; }
    QTabBar* tabs() const { return m_tabs; }
    QLabel* guideLine() const { return m_guide; }
    void showTab(int index);

    // Puts an editor over a card of the tab (closing any other); the editor.
    texts::TextCardEditor* editRow(int row, texts::CardPart part = texts::CardPart::value);
    texts::TextCardEditor* editor() const { return m_editor; }
    int editingRow() const { return m_editingRow; }
    void closeEditor();
    // The row of a key on the tab shown; -1 when it is not there.
    int rowOf(const QString& key) const;

    // Empties the item's value and clears its button settings, on screen;
    // the next save tells the backend to use the defaults.
    void resetKey(const QString& key);

protected:
    OwnedTask<> load(LoadMode mode) override;
    EditSession::Save saveRequest() override;

private:
    QWidget* buildContent();
    void applyItems(Json items);
    Json recordOf(const Json& item) const;
    void refreshRecords();
    void refreshKey(const QString& key, bool relayout = true);
    void partClicked(int row, int part);
    QWidget* makeEditor(QWidget* parent, int row);

    Json m_items = Json::array();
    QSet<QString> m_bound;
    // Whether a button's overrides are open, by key.
    QHash<QString, bool> m_advanced;
    QTabBar* m_tabs = nullptr;
    QLabel* m_guide = nullptr;
    RecordListView* m_list = nullptr;
    texts::TextCardDelegate* m_delegate = nullptr;
    QPointer<texts::TextCardEditor> m_editor;
    int m_editingRow = -1;
    QWidget* m_bottomBar = nullptr;
};

} // namespace orvanta::bots
