/*
 * Lists the built-in icons in one constant table and finds an entry in it by name or by catalogue
 * number. The name lookup scans the rows and compares text, while the number lookup goes straight
 * to the row, so it depends on the rows standing in number order without gaps. Both hand out
 * pointers into the table itself, which the caller does not own and which stay valid as long as
 * the program runs. Neither keeps any state, so calls may come in any order.
 */
#include "icons/IconIndex.h"

#include <cstring>

// Pointers to tables of static storage and string literals only, so the
// index is constant data: complete before any code runs.
const IconIndexEntry IconIndex[IconCount] = {
    {1, "IconArrowLeft", IconArrowLeft},
    {2, "IconArrowRight", IconArrowRight},
    {3, "IconAtSign", IconAtSign},
    {4, "IconHeadphones", IconHeadphones},
    {5, "IconHalfFilledCircle", IconHalfFilledCircle},
    {6, "IconBassClef", IconBassClef},
    {7, "IconBook", IconBook},
    {8, "IconCClef", IconCClef},
    {9, "IconSpeechBubble", IconSpeechBubble},
    {10, "IconExclamationCircle", IconExclamationCircle},
    {11, "IconCheckCircle", IconCheckCircle},
    {12, "IconClock", IconClock},
    {13, "IconCloud", IconCloud},
    {14, "IconCog", IconCog},
    {15, "IconCommonTime", IconCommonTime},
    {16, "IconCutTime", IconCutTime},
    {17, "IconDocument", IconDocument},
    {18, "IconDoubleFlat", IconDoubleFlat},
    {19, "IconDoubleSharp", IconDoubleSharp},
    {20, "IconArrowDown", IconArrowDown},
    {21, "IconDynamicF", IconDynamicF},
    {22, "IconDynamicFF", IconDynamicFF},
    {23, "IconDynamicFFF", IconDynamicFFF},
    {24, "IconDynamicMF", IconDynamicMF},
    {25, "IconDynamicMP", IconDynamicMP},
    {26, "IconDynamicP", IconDynamicP},
    {27, "IconDynamicPP", IconDynamicPP},
    {28, "IconDynamicPPP", IconDynamicPPP},
    {29, "IconDynamicSFZ", IconDynamicSFZ},
    {30, "IconEighthRest", IconEighthRest},
    {31, "IconAtSignSquare", IconAtSignSquare},
    {32, "IconFacebookSquare", IconFacebookSquare},
    {33, "IconEyedropper", IconEyedropper},
    {34, "IconFlat", IconFlat},
    {35, "IconFlipNote", IconFlipNote},
    {36, "IconBold", IconBold},
    {37, "IconItalic", IconItalic},
    {38, "IconTimeFourFour", IconTimeFourFour},
    {39, "IconGlobe", IconGlobe},
    {40, "IconCheckMark", IconCheckMark},
    {41, "IconGroup", IconGroup},
    {42, "IconHalfRest", IconHalfRest},
    {43, "IconHome", IconHome},
    {44, "IconPicture", IconPicture},
    {45, "IconAlignCenter", IconAlignCenter},
    {46, "IconAlignJustify", IconAlignJustify},
    {47, "IconAlignLeft", IconAlignLeft},
    {48, "IconAlignRight", IconAlignRight},
    {49, "IconPianoKeys", IconPianoKeys},
    {50, "IconLineBreak", IconLineBreak},
    {51, "IconBulletList", IconBulletList},
    {52, "IconEnvelope", IconEnvelope},
    {53, "IconMan", IconMan},
    {54, "IconMinus", IconMinus},
    {55, "IconMortarboard", IconMortarboard},
    {56, "IconNatural", IconNatural},
    {57, "IconTimeNineEight", IconTimeNineEight},
    {58, "IconTimeOneTwo", IconTimeOneTwo},
    {59, "IconLock", IconLock},
    {60, "IconPage", IconPage},
    {61, "IconPencil", IconPencil},
    {62, "IconPlus", IconPlus},
    {63, "IconQuarterRest", IconQuarterRest},
    {64, "IconCurvedArrow", IconCurvedArrow},
    {65, "IconSharp", IconSharp},
    {66, "IconTimeSixEight", IconTimeSixEight},
    {67, "IconSixteenthRest", IconSixteenthRest},
    {68, "IconEmpty", IconEmpty},
    {69, "IconTextBox", IconTextBox},
    {70, "IconDrops", IconDrops},
    {71, "IconThirtySecondRest", IconThirtySecondRest},
    {72, "IconTimeThreeEight", IconTimeThreeEight},
    {73, "IconTimeThreeFour", IconTimeThreeFour},
    {74, "IconTimeThreeTwo", IconTimeThreeTwo},
    {75, "IconTools", IconTools},
    {76, "IconFastBackward", IconFastBackward},
    {77, "IconFastForward", IconFastForward},
    {78, "IconPause", IconPause},
    {79, "IconPlay", IconPlay},
    {80, "IconBarPlay", IconBarPlay},
    {81, "IconSkipToStart", IconSkipToStart},
    {82, "IconSkipToEnd", IconSkipToEnd},
    {83, "IconVolumeHigh", IconVolumeHigh},
    {84, "IconVolumeLow", IconVolumeLow},
    {85, "IconVolumeMedium", IconVolumeMedium},
    {86, "IconVolumeOff", IconVolumeOff},
    {87, "IconTrebleClef", IconTrebleClef},
    {88, "IconNoteList", IconNoteList},
    {89, "IconTimeTwelveEight", IconTimeTwelveEight},
    {90, "IconTwitterSquare", IconTwitterSquare},
    {91, "IconTimeTwoFour", IconTimeTwoFour},
    {92, "IconTimeTwoTwo", IconTimeTwoTwo},
    {93, "IconUnlock", IconUnlock},
    {94, "IconArrowUp", IconArrowUp},
    {95, "IconFilmStrip", IconFilmStrip},
    {96, "IconWholeRest", IconWholeRest},
    {97, "IconWifi", IconWifi},
    {98, "IconWoman", IconWoman},
    {99, "IconCross", IconCross},
    {100, "IconZoom", IconZoom},
    {101, "IconZoomArrows", IconZoomArrows},
};

// The match is on the whole name and on case: "IconPlay" gives entry 79, while "iconplay" or
// "Play" gives null. The entry of the empty table is found like the others, so a caller that draws
// must sort out IconEmptyNumber itself.
const IconIndexEntry* findIcon(const char* name)
{
  // strcmp must not be given a null pointer, so a null name is answered here as an unknown one.
  if (name == nullptr)
    return nullptr;
  // A linear scan is enough for 101 rows and sets no demand on their order. Each row needs a
  // non-null name: if IconCount were raised without adding a row, the last entry would be
  // zero-filled and strcmp would read a null pointer.
  for (const IconIndexEntry& entry : IconIndex)
    if (std::strcmp(entry.name, name) == 0)
      return &entry;
  return nullptr;
}

// Takes constant time, because the number is turned into an array index instead of being compared
// with the number field of the rows.
const IconIndexEntry* iconByNumber(int number)
{
  // Zero, negative numbers and numbers from 102 up are refused before the array is indexed.
  if (number < 1 || number > IconCount)
    return nullptr;
  // Catalogue numbers start at 1 and array indexes at 0: number 1 reads row 0 and number 101 reads
  // row 100. A row inserted out of order would make this return the wrong icon.
  return &IconIndex[number - 1];
}
