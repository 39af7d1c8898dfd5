#pragma once
// The built-in icons: each is a constant table of drawing records in design
// units, y pointing down, read from its first record up to its end record
// ('0'). A reader walks a table by its name and needs no length. Icons are
// filled (non-zero winding), never stroked; the tables hold no colour. Most
// are drawn in a box of 0 to 1000 units; some keep a small box of their own,
// which a button fitting the icon by its bounds makes no matter. The tables
// are constant data, complete before any code runs. icons/IconIndex.h lists
// them by catalogue number.
#include "primitives/Planar.h"

struct IconPathRecord
{
  // 'm' move to p1, 'l' line to p1, 'c' cubic through p1 and p2 to p3,
  // 'z' close, '0' end of table; any other code draws nothing. Points an
  // operation does not use are (0, 0).
  char op;
  prim::Complex<double> p1;
  prim::Complex<double> p2;
  prim::Complex<double> p3;
};

using IconOutline = const IconPathRecord*;

// Arrows, at-sign, headphones, half-filled circle, book, speech bubble, the
// message-box badges, clock, cloud, cog and document.
extern const IconPathRecord IconArrowLeft[];
extern const IconPathRecord IconArrowRight[];
extern const IconPathRecord IconAtSign[];
extern const IconPathRecord IconHeadphones[];
extern const IconPathRecord IconHalfFilledCircle[];
extern const IconPathRecord IconBook[];
extern const IconPathRecord IconSpeechBubble[];
extern const IconPathRecord IconExclamationCircle[];
extern const IconPathRecord IconCheckCircle[];
extern const IconPathRecord IconClock[];
extern const IconPathRecord IconCloud[];
extern const IconPathRecord IconCog[];
extern const IconPathRecord IconDocument[];
extern const IconPathRecord IconArrowDown[];

// Notation glyphs: common and cut time, flats, double sharp, eighth and half
// rests, 4/4 and the bass and C clefs (centred on (500, 552.36); no close records); and the flip-note
// pictogram, which fills the box and closes its three subpaths.
extern const IconPathRecord IconCommonTime[];
extern const IconPathRecord IconCutTime[];
extern const IconPathRecord IconDoubleFlat[];
extern const IconPathRecord IconDoubleSharp[];
extern const IconPathRecord IconEighthRest[];
extern const IconPathRecord IconFlat[];
extern const IconPathRecord IconFlipNote[];
extern const IconPathRecord IconHalfRest[];
extern const IconPathRecord IconTimeFourFour[];
extern const IconPathRecord IconBassClef[];
extern const IconPathRecord IconCClef[];

// Dynamic marks, set from five letters moved into place; letters that meet
// are one outline, and no subpath has a close record.
extern const IconPathRecord IconDynamicF[];
extern const IconPathRecord IconDynamicFF[];
extern const IconPathRecord IconDynamicFFF[];
extern const IconPathRecord IconDynamicMF[];
extern const IconPathRecord IconDynamicMP[];
extern const IconPathRecord IconDynamicP[];
extern const IconPathRecord IconDynamicPP[];
extern const IconPathRecord IconDynamicPPP[];
extern const IconPathRecord IconDynamicSFZ[];

// Mail and Facebook squares, eyedropper, text styles, globe, check mark,
// group, house and picture.
extern const IconPathRecord IconAtSignSquare[];
extern const IconPathRecord IconFacebookSquare[];
extern const IconPathRecord IconEyedropper[];
extern const IconPathRecord IconBold[];
extern const IconPathRecord IconItalic[];
extern const IconPathRecord IconGlobe[];
extern const IconPathRecord IconCheckMark[];
extern const IconPathRecord IconGroup[];
extern const IconPathRecord IconHome[];
extern const IconPathRecord IconPicture[];

// Text alignment, piano keys, line break, bulleted list, envelope, man and
// minus.
extern const IconPathRecord IconAlignCenter[];
extern const IconPathRecord IconAlignJustify[];
extern const IconPathRecord IconAlignLeft[];
extern const IconPathRecord IconAlignRight[];
extern const IconPathRecord IconPianoKeys[];
extern const IconPathRecord IconLineBreak[];
extern const IconPathRecord IconBulletList[];
extern const IconPathRecord IconEnvelope[];
extern const IconPathRecord IconMan[];
extern const IconPathRecord IconMinus[];

// Notation glyphs: natural, sharp, quarter, sixteenth, thirty-second and
// whole rests, and the treble clef.
extern const IconPathRecord IconNatural[];
extern const IconPathRecord IconQuarterRest[];
extern const IconPathRecord IconSharp[];
extern const IconPathRecord IconSixteenthRest[];
extern const IconPathRecord IconThirtySecondRest[];
extern const IconPathRecord IconWholeRest[];
extern const IconPathRecord IconTrebleClef[];

// Transport and volume: the speaker is the same records at the same place in
// the four volume icons.
extern const IconPathRecord IconFastBackward[];
extern const IconPathRecord IconFastForward[];
extern const IconPathRecord IconPause[];
extern const IconPathRecord IconPlay[];
extern const IconPathRecord IconBarPlay[];
extern const IconPathRecord IconSkipToStart[];
extern const IconPathRecord IconSkipToEnd[];
extern const IconPathRecord IconVolumeHigh[];
extern const IconPathRecord IconVolumeLow[];
extern const IconPathRecord IconVolumeMedium[];
extern const IconPathRecord IconVolumeOff[];

// Mortarboard, padlock, page, pencil, plus, curved arrow, text box, drops and
// tools; and the empty table, one all-zero record that no reader is given.
extern const IconPathRecord IconMortarboard[];
extern const IconPathRecord IconLock[];
extern const IconPathRecord IconPage[];
extern const IconPathRecord IconPencil[];
extern const IconPathRecord IconPlus[];
extern const IconPathRecord IconCurvedArrow[];
extern const IconPathRecord IconEmpty[];
extern const IconPathRecord IconTextBox[];
extern const IconPathRecord IconDrops[];
extern const IconPathRecord IconTools[];

// Note list, bird square, open padlock, up arrow, film strip, signal, woman,
// cross and magnifiers.
extern const IconPathRecord IconNoteList[];
extern const IconPathRecord IconTwitterSquare[];
extern const IconPathRecord IconUnlock[];
extern const IconPathRecord IconArrowUp[];
extern const IconPathRecord IconFilmStrip[];
extern const IconPathRecord IconWifi[];
extern const IconPathRecord IconWoman[];
extern const IconPathRecord IconCross[];
extern const IconPathRecord IconZoom[];
extern const IconPathRecord IconZoomArrows[];

// Time signatures: seven digits, each the same records wherever it stands;
// every edge a curve, every subpath ended by a line of no length.
extern const IconPathRecord IconTimeNineEight[];
extern const IconPathRecord IconTimeOneTwo[];
extern const IconPathRecord IconTimeSixEight[];
extern const IconPathRecord IconTimeThreeEight[];
extern const IconPathRecord IconTimeThreeFour[];
extern const IconPathRecord IconTimeThreeTwo[];
extern const IconPathRecord IconTimeTwelveEight[];
extern const IconPathRecord IconTimeTwoFour[];
extern const IconPathRecord IconTimeTwoTwo[];
