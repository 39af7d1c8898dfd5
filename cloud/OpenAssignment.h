#pragma once
// A downloaded assignment opened as a student's document.
class Document;
class Globals;
struct FileDownloadInformation;

// Loads the download's bytes (which carry the assignment's metadata) under
// its path: into the document when that one is not in use, else into a new
// one. The document that holds it takes the student role; a practice
// assignment keeps the downloaded bytes in memory and writes nothing, a
// homework assignment is written to its path whole or not at all. The
// document, or none when loading failed (the loader shows why).
Document* openDownloadedAssignment(Globals& globals, Document* document, FileDownloadInformation& download);

// Makes the network manager open its downloads with the function above.
void installAssignmentOpener(Globals& globals);
