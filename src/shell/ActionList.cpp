#include "ActionList.h"

#include "Guard.h"
#include "inistore.h"

TAction::TAction(const QString& name, QObject* parent) : QAction(parent) { setObjectName(name); }

void TAction::SetHint(const QString& hint)
{
    mHint = hint;
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    setToolTip(bar < 0 ? hint : hint.left(bar));
    setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

TAction* TActionList::Add(const QString& name)
{
    auto* action = new TAction(name, this);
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
    // A value that can never be stored marks a missing key.
    const QString missing = QStringLiteral("\x01");
    for (TAction* action : mActions) {
        const QString text = store.ReadString(section, action->objectName() + QLatin1String("Item"), missing);
        if (text != missing) action->setShortcut(TextToKeySequence(text));
    }
}

void TActionList::SaveShortCuts(TIniStore& store, const QString& section) const
{
    for (const TAction* action : mActions)
        store.WriteString(section, action->objectName() + QLatin1String("Item"), action->ShortCutText());
}
