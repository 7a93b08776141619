#pragma once

#include "core/async/owned_task.h"
#include "core/media/instagram_media_item.h"

#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace orvanta {

class PageActions;
class SessionState;

namespace ui {
class BusyButton;
}

// The attachments of an automated Instagram reply: one card per file (a
// thumbnail or the kind's icon, the name, up / down / remove), then the add
// button, which opens the media sheet and uploads the picked file at once.
// Every add, move and removal shows the new list and reports it with
// itemsEdited; the list is saved by the page's own save. Its texts are
// Persian in either language.
class InstagramMediaAttachField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstagramMediaAttachField)

public:
    // With the page's actions an upload holds the whole page busy (its save
    // waits for the file); without, the field holds only itself.
    InstagramMediaAttachField(SessionState& session, PageActions* actions, const QString& title, const QString& subtitle,
                              int maxItems = 5, QWidget* parent = nullptr);

    const QList<InstagramMediaItem>& items() const { return m_items; }
    // Shows a list the page holds; reports nothing.
    void setItems(QList<InstagramMediaItem> items);
    int maxItems() const { return m_max; }

    ui::BusyButton* addButton() const { return m_add; }
    // The cards on screen, in order (object name "mediaAttachCard").
    QList<QWidget*> cards() const;
    PageActions& actions() const { return *m_actions; }

    // What a card is called: its file name, else its kind in Persian.
    static QString labelFor(const InstagramMediaItem& item);
    // The add button's text for a count.
    static QString addLabel(int count, int maxItems);

    void move(int index, int step);
    void removeAt(int index);
    OwnedTask<> addItem();

signals:
    void itemsEdited(const QList<orvanta::InstagramMediaItem>& items);

private:
    void edit(QList<InstagramMediaItem> items);
    void rebuild();
    void refreshAdd();
    QWidget* buildCard(int index);

    SessionState& m_session;
    PageActions* m_actions;
    int m_max;
    QList<InstagramMediaItem> m_items;
    QVBoxLayout* m_cards;
    ui::BusyButton* m_add;
    bool m_uploading = false;
};

} // namespace orvanta
