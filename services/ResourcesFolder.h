#pragma once
// The folder of the files the program reads at run time (the typefaces and
// their licences): "Resources" beside the executable, or one folder up, so
// that the installed program and every executable of the build tree find it.
#include <juce_core/juce_core.h>

// The first of <executable folder>/Resources and <executable folder>/../Resources
// that is a folder; the first when neither is.
juce::File findResourcesFolder();
