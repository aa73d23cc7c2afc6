// Checks of a Cal3D file's bytes before Cal3D reads them. Engine-internal.
//
// Cal3D 0.11's readers trust their files, and some of what they trust
// crashes them or the game before anything can check what they read:
//  - a count sizes a container before the data it counts is read, so a
//    damaged one asks for gigabytes, or (XML) is written past;
//  - a binary string is copied up to its first NUL, wherever that lies;
//  - the binary mesh reader looks up the vertices of the first face unchecked;
//  - the skeleton's pose is worked out by recursion down the bone tree as
//    soon as it is read: a bone it cannot find, a loop or a very deep chain;
//  - the XML readers take a missing number attribute as a null string, and
//    TinyXML parses nested elements by recursion;
//  - keys are sorted by insertion, so keys out of time order take time
//    growing with the square of their count;
//  - what they refuse half way through, they partly leak.
// Each check walks a file the way Cal3D will read it and refuses one Cal3D
// could not read safely. A file that is not of the kind asked for, or of a
// version Cal3D does not read, passes: Cal3D refuses it with its own message.
#pragma once

#include <string>

enum class csCal3DFileKind { Skeleton, Mesh, Material, Animation };

// Cal3D's binary formats: .csf, .cmf, .crf, .caf. False with `why` when
// Cal3D must not read `bytes`.
bool csPrescanCal3DBinary(csCal3DFileKind kind, const std::string& bytes, std::string& why);

// Cal3D's XML formats: .xsf, .xmf, .xrf, .xaf.
bool csPrescanCal3DXml(csCal3DFileKind kind, const std::string& bytes, std::string& why);
