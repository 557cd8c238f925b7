/*
 * Creates and destroys the snapshot's two owned lists, and hands out new fragments stamped with
 * the next z order and, on request, an ID.
 */
#include "fragbuf.h"

#include "Envdata.h"
#include "FragIds.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "SheetWindow.h"
#include "arwline.h"

TFragBuf::TFragBuf()
    : Frags(new TFragList), Lines(new TArrowList(nullptr)), ScrWidth(EnvData->DefScrWidth),
      ScrHeight(EnvData->DefScrHeight)
{
}

TFragBuf::~TFragBuf()
{
    // The records are freed before the lists that hold them are deleted.
    Clear();
    delete Frags;
    delete Lines;
}

void TFragBuf::Clear()
{
    Frags->FreeAll();
    Lines->FreeAll();
}

TFragment* TFragBuf::NewFragment(bool withId)
{
    auto* frag = new TFragment(nullptr);
    frag->ZOrder = ++ZCounter;
    // MaxID and both lists are passed to FragmentIdSource, and the value its Next returns becomes
    // the ID.
    frag->ID = withId ? FragmentIdSource(MaxID, *Frags, Lines).Next() : -1;
    frag->Shown = true;
    Frags->Add(frag);
    return frag;
}
