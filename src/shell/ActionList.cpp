/*
 * Builds a window's named commands, runs them, and moves their shortcuts to and from a settings
 * section. Each added action's trigger reaches Execute, which runs the list's pre-handler and then
 * the action's own handler inside RunGuarded. UpdateAll guards each idle-time update the same way.
 * Shortcut loading reads the section's raw lines into an upper-cased key map, so an empty value
 * clears a shortcut while a missing key leaves it.
 */
#include "ActionList.h"

#include "Guard.h"
#include "inistore.h"

#include <QHash>

TAction::TAction(const QString& name, QObject* parent) : QAction(parent) { setObjectName(name); }

void TAction::SetHint(const QString& hint)
{
    mHint = hint;
    // Only the first bar splits: "Open|Opens a file|x" gives the tool tip "Open" and the status
    // text "Opens a file|x"; with no bar, both get the whole hint.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    setToolTip(bar < 0 ? hint : hint.left(bar));
    setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

TAction* TActionList::Add(const QString& name)
{
    auto* action = new TAction(name, this);
    // The lambda captures the action, so Execute knows which one fired.
    connect(action, &QAction::triggered, this, [this, action] { Execute(action); });
    mActions.append(action);
    return action;
}

TAction* TActionList::Find(const QString& name) const
{
    for (TAction* action : mActions)
        if (action->objectName() == name) return action;
    return nullptr;
}

void TActionList::Execute(TAction* action)
{
    RunGuarded([this, action] {
        // A true from the list's handler skips the action's own.
        if (OnExecute && OnExecute(action)) return;
        if (action->OnExecute) action->OnExecute();
    });
}

void TActionList::UpdateAll()
{
    for (TAction* action : mActions)
        if (action->OnUpdate) RunGuarded(action->OnUpdate);
}

void TActionList::LoadShortCuts(const TIniStore& store, const QString& section)
{
    LoadActionShortCuts(store, section, QList<QAction*>(mActions.begin(), mActions.end()));
}

void TActionList::SaveShortCuts(TIniStore& store, const QString& section) const
{
    SaveActionShortCuts(store, section, QList<QAction*>(mActions.begin(), mActions.end()));
}

void LoadActionShortCuts(const TIniStore& store, const QString& section, const QList<QAction*>& actions)
{
    // Read from the raw lines: an empty value (no shortcut) must differ from a missing key.
    QStringList lines;
    store.ReadSectionLines(section, &lines);
    QHash<QString, QString> values; // upper-cased key -> value, the first line of a key winning
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line with no '=', or one that starts with it, names no key and is skipped.
        if (equals <= 0) continue;
        const QString key = line.left(equals).toUpper();
        if (!values.contains(key)) values.insert(key, line.mid(equals + 1));
    }
    for (QAction* action : actions) {
        if (!action) continue;
        // Keys compare upper-cased, so an action "FileNew" finds a line "filenewitem=Ctrl+N".
        const auto found = values.constFind((action->objectName() + QLatin1String("Item")).toUpper());
        if (found != values.constEnd()) action->setShortcut(TextToKeySequence(found.value()));
    }
}

void SaveActionShortCuts(TIniStore& store, const QString& section, const QList<QAction*>& actions)
{
    for (const QAction* action : actions)
        if (action) store.WriteString(section, action->objectName() + QLatin1String("Item"), KeySequenceToText(action->shortcut()));
}
