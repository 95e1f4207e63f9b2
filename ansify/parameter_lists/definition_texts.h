// The parameter texts that definitions converted in this run will have,
// found before any file is edited, so that the declarations of a function
// read as its new header does.
#pragma once

#include <string>
#include <unordered_map>

struct DeclRecord;
struct Declarations;
struct EditedFile;
struct Options;
struct SourceFile;

// Definition record -> the leftmost parameter list its conversion writes
// from the source, without `register', as its declarations are to have it.
using DefinitionTexts = std::unordered_map<const DeclRecord*, std::string>;

// The texts of the old-style definitions that old-style declarations link
// to, in the files the run may edit; the files are read here, not changed.
DefinitionTexts collect_definition_texts(Declarations& declarations,
                                         const Options& options);

// Derives the own parameter list of every old-style definition of source,
// whose records its listing just gave, from its text, so that the probes
// and the conversion find them derived: done while the compiles of later
// listings run, it takes their place there. Nothing is reported.
void derive_own_lists_ahead(SourceFile* source);

// The text to write into the leftmost list of record's declaration in file:
// its definition's own when known and sound to write there (every word of
// it a keyword or in the listing's text, or, in the definition's own file,
// no macro or one defined before line_start, the declaration's line, and
// never undefined); null for the listing's.
const std::string* declaration_text(const EditedFile& file, const DeclRecord* record,
                                    const char* line_start, const DefinitionTexts& texts);
