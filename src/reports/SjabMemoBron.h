#pragma once
// The media source of a report run: each list a MemoList of the person's
// material, filled as the photo and material tags ask.

#include "reports/SjabExecutor.h"

class Stamboom;

class SjabMemoBron : public SjabMediaSource
{
public:
    explicit SjabMemoBron(const Stamboom* boom) : m_boom(boom) {}
    std::unique_ptr<SjabMediaList> ListFor(const PERSOON& person, SjabMediaLijst lijst) override;

private:
    const Stamboom* m_boom;
};
