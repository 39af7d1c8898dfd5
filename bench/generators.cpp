// Exercise generators against the work that follows them, in the same run:
// - making 1,000 chord exercises of 20 items against the chord-symbol
//   analysis of the same 1,000 scores (target: at most 0.25);
// - inserting one generated 20-item score into a document against the
//   document's own insertion of the same music (target: at most 1.5).
// - loading and validating every category of the built-in template archive
//   against inflating its entries and parsing their JSON twice (target: at
//   most 0.5);
// - generateScore of 1,000 progressions against the part-writing checker
//   on the same 1,000 scores (target: at most 0.2);
// - the template verification's own work (loading, drawing, transposing and
//   building 1,000 progressions and their written-key scores) against the
//   checker and the analysis on the same scores (target: at most 0.3);
// - inflating the embedded archive against the checker on its 1,244 entries
//   (target: at most 0.1);
// - the SATB page's choice of the "Romans" category, which builds its list,
//   against loading that category's groups alone (target: at most 2);
// - the SATB page's Generate of 20 progressions from every "Romans" group
//   against inserting the same 20 scores (target: at most 1.5);
// - the Romans page's Generate of 20 items with every cell on against the
//   Roman generator and the insertion of the same scores, from the same seed
//   (target: at most 1.1).
// Exits 1 when a target is missed.
#include "analysis/AnalysisDispatch.h"
#include "app/Framework.h"
#include "assessment/NotationServices.h"
#include "bench/Timing.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "engraving/House.h"
#include "generators/Generators.h"
#include "generators/InsertScore.h"
#include "generators/FourPartScore.h"
#include "generators/Random.h"
#include "generators/RomanGenerator.h"
#include "generators/TemplateChecks.h"
#include "generators/Templates.h"
#include "generatorpanels/GeneratorDialog.h"
#include "generatorpanels/GeneratorPanels.h"
#include "generatorpanels/PGGEditor.h"
#include "generatorpanels/RomanGeneratorEditor.h"
#include "checker/AnalysisContext.h"
#include "import/MusicBuilder.h"
#include "score/Music.h"
#include "services/Globals.h"
#include "tests/support/document/HeadlessWindow.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace
{
const juce::Array<menc::ChordType> chords{menc::ChordType(0x603, 1, 0), menc::ChordType(0x602, 2, 0),
                                          menc::ChordType(0xA23, 1, 0), menc::ChordType(0xA21, 3, 0),
                                          menc::ChordType(0x915, 2, 0), menc::ChordType(0x601, 3, 0)};

// The chord generator writes a trace line per item; the benchmark measures
// the generation, not the terminal.
struct QuietStdout
{
  QuietStdout() : saved(dup(fileno(stdout))) { std::freopen("/dev/null", "w", stdout); }
  ~QuietStdout()
  {
    std::fflush(stdout);
    dup2(saved, fileno(stdout));
    close(saved);
  }
  int saved;
};

void addBoxFaces(TypefaceTable& table)
{
  lumo::Typeface* music = table.add(512);
  lumo::Typeface* text = table.add(0);
  text->height = text->ascender = 1;
  for (int code : {0xE050, 0xE062, 0xE05C, 0xE260, 0xE261, 0xE262, 0xE4E5, 0xE083, 0xE084, int('A'), int('3')})
  {
    auto* glyph = new lumo::Typeface::Glyph;
    glyph->codePoint = code;
    glyph->advance = 0.5;
    glyph->AddBox(prim::planar::Box(0, 0, 0.4, 0.6), true);
    (code < 128 ? text : music)->glyphs.Add() = glyph;
  }
}
// The entries of the archive, inflated and read as JSON.
int inflateAndParse(juce::ZipFile& zip)
{
  int parsed = 0;
  for (int i = 0; i < zip.getNumEntries(); ++i)
  {
    const std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(i));
    if (in == nullptr)
      continue;
    const juce::String text = in->readEntireStreamAsString();
    if (text.isNotEmpty() && juce::JSON::parse(text).isObject())
      ++parsed;
  }
  return parsed;
}

double checkerTime(const std::vector<std::unique_ptr<menc::Score>>& scores, bool withAnalysis)
{
  std::vector<std::unique_ptr<menc::Music>> musics;
  for (const auto& score : scores)
  {
    musics.push_back(std::make_unique<menc::Music>());
    menc::buildFromScore(*musics.back(), *score);
    if (withAnalysis)
    {
      musics.push_back(std::make_unique<menc::Music>());
      menc::buildFromScore(*musics.back(), *score);
    }
  }
  const modern::House house;
  return bench::medianOf(1, [&] {
    for (size_t i = 0; i < musics.size(); i += withAnalysis ? 2 : 1)
    {
      norv::AnalysisContext context{norv::AnalysisSettings()};
      context.run(*musics[i], 1);
      bench::sink = context.getNumEntries();
      if (withAnalysis)
        bench::sink = norv::analyzeMusic(*musics[i + 1], 1, house, norv::AnalysisSettings(), 0);
    }
  });
}

bool templateBenchmarks()
{
  juce::ZipFile& zip = getTemplateArchive();
  const juce::Array<TemplateCategory> categories = getArchiveCategories(zip);
  std::vector<juce::var> groups;
  const double load = bench::medianOf(7, [&] {
    QuietStdout quiet;
    groups.clear();
    for (const TemplateCategory& category : categories)
    {
      juce::Array<juce::var> loaded;
      loadGenGroupsFromZip(zip, category.key, loaded);
      groups.insert(groups.end(), loaded.begin(), loaded.end());
    }
  });
  const double parse = bench::medianOf(7, [&] { bench::sink = inflateAndParse(zip) + inflateAndParse(zip); });
  const double loadRatio = load / parse;
  std::printf("generators: loading and validating the %d template groups %.3f ms, inflating and parsing their "
              "files twice (peer) %.3f ms, load / peer %.2f (target <= 0.5)\n",
              int(groups.size()), load * 1000, parse * 1000, loadRatio);

  // 1,000 progressions drawn as the verification draws them, from the
  // archive it loads.
  const juce::Array<short> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  // Timed as the verification does it: each seed's progression and its
  // written-key score are made, read (untimed here) and dropped before the
  // next seed.
  const auto drawAll = [&](const std::function<void(GeneratedProgression&, std::unique_ptr<menc::Score>)>& use) {
    QuietStdout quiet;
    std::vector<TemplateGroupRow> rows;
    for (const TemplateCategory& category : categories)
    {
      juce::Array<juce::var> loaded;
      loadGenGroupsFromZip(zip, category.key, loaded);
      for (const juce::var& group : loaded)
        rows.push_back({group, 1, true, true});
    }
    const TemplateGroupSet set(rows, all);
    for (int seed = 1; seed <= 1000; ++seed)
    {
      setGeneratorTestSeed(seed);
      std::vector<std::unique_ptr<ScoreGenGroup>> holder;
      auto made = set.generate(1, holder);
      clearGeneratorTestSeed();
      use(made[0], generateWrittenKeyScore(*made[0].model));
    }
  };
  const double draw = bench::medianOf(1, [&] {
    drawAll([](GeneratedProgression& made, std::unique_ptr<menc::Score> written) {
      bench::sink = made.score->getNumParts() + written->getNumParts();
    });
  });
  // The same progressions again, kept for the readers.
  std::vector<std::unique_ptr<menc::Score>> scores;
  std::vector<std::unique_ptr<FourPartGen>> models;
  drawAll([&](GeneratedProgression& made, std::unique_ptr<menc::Score> written) {
    models.push_back(std::make_unique<FourPartGen>(*made.model));
    scores.push_back(std::move(made.score));
    scores.push_back(std::move(written));
  });
  // generateScore alone, of the same 1,000 templates and keys.
  std::vector<std::unique_ptr<menc::Score>> again;
  // The previous run's scores are freed between the runs, untimed.
  const double build = bench::medianOf(
      7,
      [&] {
        for (auto& model : models)
          again.push_back(generateScore(*model, 0));
      },
      [&] {
        if (again.size() > models.size())
          again.erase(again.begin(), again.end() - std::ptrdiff_t(models.size()));
      });
  std::vector<std::unique_ptr<menc::Score>> drawn;
  for (size_t i = 0; i < scores.size(); i += 2)
    drawn.push_back(std::move(scores[i]));
  const double check = checkerTime(again, false);
  const double buildRatio = build / check;
  std::printf("generators: generateScore of 1000 progressions %.3f ms, the checker on them (peer) %.3f ms, "
              "generate / peer %.3f (target <= 0.2)\n",
              build * 1000, check * 1000, buildRatio);

  for (size_t i = 1; i < scores.size(); i += 2)
    drawn.push_back(std::move(scores[i]));
  const double readings = checkerTime(drawn, true);
  const double verifyRatio = draw / readings;
  std::printf("generators: the template verification's loading, drawing, transposing and building of 1000 progressions "
              "%.3f ms, the checker and the analysis on their 2000 scores (peer) %.3f ms, own work / peer %.2f "
              "(target <= 0.3)\n",
              draw * 1000, readings * 1000, verifyRatio);

  const double inflate = bench::medianOf(7, [&] {
    std::int64_t bytes = 0;
    for (int i = 0; i < zip.getNumEntries(); ++i)
      if (const std::unique_ptr<juce::InputStream> in{zip.createStreamForEntry(i)})
        bytes += in->readEntireStreamAsString().length();
    bench::sink = bytes;
  });
  std::vector<std::unique_ptr<menc::Score>> written;
  {
    QuietStdout quiet;
    for (const juce::var& group : groups)
      for (const juce::var& entry : *group["gens"].getArray())
        written.push_back(generateWrittenKeyScore(FourPartGen(entry)));
  }
  const double checkAll = checkerTime(written, false);
  const double inflateRatio = inflate / checkAll;
  std::printf("generators: inflating the template archive %.3f ms, the checker on its %d entries (peer) %.3f ms, "
              "inflate / peer %.3f (target <= 0.1)\n",
              inflate * 1000, int(written.size()), checkAll * 1000, inflateRatio);
  return loadRatio <= 0.5 && buildRatio <= 0.2 && verifyRatio <= 0.3 && inflateRatio <= 0.1;
}
void undoAll(Document& document)
{
  while (document.canUndo())
    document.undo();
}

bool satbPageBenchmarks(Globals& globals, PGGEditor& page)
{
  juce::ComboBox& categories = page.getCategoryBox();
  int romans = 0;
  for (int i = 0; i < categories.getNumItems(); ++i)
    if (categories.getItemText(i) == "Romans")
      romans = categories.getItemId(i);
  if (romans == 0)
  {
    std::printf("generators: no Romans category\n");
    return false;
  }
  const juce::String key = page.getCategoryKeys()[romans - 1];

  // Choosing the category loads its groups, makes the model and lays out
  // the rows the list shows.
  const auto unchoose = [&] { categories.setSelectedId(0, juce::dontSendNotification); };
  juce::Array<juce::var> groups;
  std::vector<double> lists, loads;
  for (int run = 0; run < 15; ++run)
  {
    lists.push_back(bench::medianOf(1, [&] { categories.setSelectedId(romans, juce::sendNotificationSync); }));
    unchoose();
    loads.push_back(bench::medianOf(1, [&] {
      groups.clear();
      loadGenGroupsFromZip(getTemplateArchive(), key, groups);
    }));
  }
  categories.setSelectedId(romans, juce::sendNotificationSync);
  PGGListBoxModel* model = page.getModel();
  if (model == nullptr || model->getNumRows() != groups.size())
  {
    std::printf("generators: the Romans list does not hold its groups\n");
    return false;
  }
  const double listRatio = bench::median(lists) / bench::median(loads);
  std::printf("generators: the SATB page's choice of the %d Romans groups %.3f ms, loading them (peer) %.3f ms, "
              "list / peer %.2f (target <= 2)\n",
              groups.size(), bench::median(lists) * 1000, bench::median(loads) * 1000, listRatio);

  // Generate with every Romans group included in both modes, 20 items;
  // the peer inserts the scores the same seed draws.
  for (int row = 0; row < model->getNumRows(); ++row)
    model->getRow(row).selectionCount = 1;
  page.getButtons().getItemsSlider().setValue(20.0, juce::sendNotificationSync);
  const juce::Array<short> allowed = getAllowedKeySignatureIndexes(page.getKeySignatures());
  std::vector<TemplateGroupRow> rows;
  for (int row = 0; row < model->getNumRows(); ++row)
    rows.push_back({model->getRow(row).group, 1, true, true});
  std::vector<double> pageRuns, insertRuns;
  int inserted = 0;
  {
    QuietStdout quiet;
    for (int run = 0; run < 9; ++run)
    {
      Document& target = page.getDocument();
      const prim::count before = target.getFlow()->getObjectCount();
      setGeneratorTestSeed(200 + run);
      // What the button's click calls, without waiting for the message loop.
      pageRuns.push_back(bench::medianOf(1, [&] { page.buttonClicked(&page.getButtons().getGenerateButton()); }));
      inserted = int(target.getFlow()->getObjectCount() - before);

      setGeneratorTestSeed(200 + run);
      std::vector<std::unique_ptr<ScoreGenGroup>> holder;
      const std::vector<GeneratedProgression> made = generateFromGroups(rows, allowed, 20, holder);
      // Both insert into the same empty document.
      undoAll(target);
      insertRuns.push_back(bench::medianOf(1, [&] {
        for (const GeneratedProgression& progression : made)
          insertGeneratedScore(globals, target, *progression.score);
      }));
      undoAll(target);
    }
  }
  const double generateRatio = bench::median(pageRuns) / bench::median(insertRuns);
  std::printf("generators: the SATB page's Generate of %d progressions %.3f ms, inserting the same scores (peer) "
              "%.3f ms, generate / peer %.2f (target <= 1.5)\n",
              inserted, bench::median(pageRuns) * 1000, bench::median(insertRuns) * 1000, generateRatio);
  return inserted == 20 && listRatio <= 2.0 && generateRatio <= 1.5;
}

// The SATB page as the edit panel holds it: a frame with the generators
// installed, off screen.
bool satbPageBenchmarks(Globals& globals)
{
  EditPanel::EditorFactory previous = installGeneratorDialog();
  Document* document = new Document(globals);
  bool ok = false;
  {
    Framework frame(*document, globals, nullptr);
    frame.setSize(1024, 768);
    auto* dialog = dynamic_cast<ContentEditor*>(frame.getEditPanel().getEditor(ContentEditor::kind));
    auto* page = dialog != nullptr ? dynamic_cast<PGGEditor*>(dialog->tabs->getTabContentComponent(0)) : nullptr;
    if (page != nullptr)
      ok = satbPageBenchmarks(globals, *page);
    else
      std::printf("generators: no SATB page in the edit panel\n");
  }
  document->clear(true);
  EditPanel::installEditorFactory(std::move(previous));
  return ok;
}
} // namespace

int main()
{
  const bool templates = templateBenchmarks();
  setGeneratorTestSeed(1);
  const juce::Array<short> clefs{1, 2, 9, 11, 12, 8, 7};
  std::vector<std::unique_ptr<menc::Score>> scores;
  scores.reserve(1000);
  const double generate = bench::medianOf(
      7,
      [&] {
        QuietStdout quiet;
        for (int i = 0; i < 1000; ++i)
          scores.push_back(generateChordScore(1, 20, 2, clefs, true, chords));
      },
      [&] {
        if (scores.size() > 1000)
          scores.erase(scores.begin() + 1000, scores.end());
        scores.erase(scores.begin(), scores.end() - 1000);
      });
  // Each analysis run gets freshly built graphs, as a newly inserted
  // exercise is analysed once.
  std::vector<std::unique_ptr<menc::Music>> musics;
  const auto build = [&] {
    musics.clear();
    for (const auto& score : scores)
    {
      musics.push_back(std::make_unique<menc::Music>());
      menc::buildFromScore(*musics.back(), *score);
    }
  };
  build();
  const modern::House house;
  const double analyse = bench::medianOf(
      7,
      [&] {
        for (auto& music : musics)
          bench::sink = norv::analyzeMusic(*music, 2, house, norv::AnalysisSettings(), 0);
      },
      build);
  const double chordRatio = generate / analyse;
  std::printf("generators: 1000 chord exercises of 20 items %.3f ms, their chord-symbol analysis (peer) %.3f ms, "
              "generation / peer %.3f (target <= 0.25)\n",
              generate * 1000, analyse * 1000, chordRatio);

  juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  addBoxFaces(globals.typefaces);
  HeadlessShell shell;
  NotationServices services(globals);
  globals.shell = &shell;
  globals.assessments = &services;
  Document* document = new Document(globals);
  const auto exercise = generatePitchScore(1, 20, 1, clefs, true);
  std::vector<double> inserts, adds;
  for (int run = 0; run < 15; ++run)
  {
    inserts.push_back(bench::medianOf(1, [&] { insertGeneratedScore(globals, *document, *exercise); }));
    adds.push_back(bench::medianOf(1, [&] {
      auto music = std::make_unique<menc::Music>();
      menc::buildFromScore(*music, *exercise);
      document->addScoreAtCursor(std::move(music), true);
    }));
  }
  const double insertRatio = bench::median(inserts) / bench::median(adds);
  std::printf("generators: insertGeneratedScore of a 20-item score %.3f ms, Document::addScoreAtCursor of the same "
              "music (peer) %.3f ms, insert / peer %.2f (target <= 1.5)\n",
              bench::median(inserts) * 1000, bench::median(adds) * 1000, insertRatio);

  // The Romans page's Generate: it reads its clef, key-signature and grid
  // panels (every enabled cell on), then generates and inserts. The peer is
  // the generator and the insertion alone, handed what the panels hold.
  GenClefsPanel romanClefs;
  GenKeySigsPanel romanSignatures(globals.typefaces);
  RomanSelectionPanel selection(globals.typefaces);
  for (int row = 0; row < RomanSelectionPanel::rows; ++row)
    for (int column = 0; column < RomanSelectionPanel::columns; ++column)
      if (selection.getCell(row, column).isEnabled())
        selection.getCell(row, column).setToggleState(true, juce::dontSendNotification);
  const juce::Array<short> peerClefs = romanClefs.getAllowedClefs();
  const juce::Array<short> peerSignatures = getAllowedKeySignatureIndexes(romanSignatures);
  const juce::Array<RomanChoice> peerChoices =
      selection.getRomanChoices(selection.getModes(), selection.getMixedAllowed());
  std::vector<double> pageRuns, peerRuns;
  {
    QuietStdout quiet;
    for (int run = 0; run < 9; ++run)
    {
      Document* target = new Document(globals);
      setGeneratorTestSeed(100 + run);
      pageRuns.push_back(bench::medianOf(1, [&] {
        const juce::Array<short> modes = selection.getModes();
        juce::OwnedArray<menc::Score> made;
        generateBlockRomanScores(made, 20, romanClefs.getAllowedClefs(),
                                 getAllowedKeySignatureIndexes(romanSignatures),
                                 selection.getRomanChoices(modes, selection.getMixedAllowed()));
        for (const menc::Score* score : made)
          insertGeneratedScore(globals, *target, *score);
      }));
      target->clear(true);
      target = new Document(globals);
      setGeneratorTestSeed(100 + run);
      peerRuns.push_back(bench::medianOf(1, [&] {
        juce::OwnedArray<menc::Score> made;
        generateBlockRomanScores(made, 20, peerClefs, peerSignatures, peerChoices);
        for (const menc::Score* score : made)
          insertGeneratedScore(globals, *target, *score);
      }));
      target->clear(true);
    }
  }
  const double romanRatio = bench::median(pageRuns) / bench::median(peerRuns);
  std::printf("generators: the Romans page's Generate of 20 items with every cell on %.3f ms, the generator and "
              "insertion of the same scores (peer) %.3f ms, page / peer %.2f (target <= 1.1)\n",
              bench::median(pageRuns) * 1000, bench::median(peerRuns) * 1000, romanRatio);

  const bool satb = satbPageBenchmarks(globals);

  while (Document* open = globals.getCurrentDocument())
    open->clear(true);
  clearGeneratorTestSeed();
  return chordRatio <= 0.25 && insertRatio <= 1.5 && romanRatio <= 1.1 && templates && satb ? 0 : 1;
}
