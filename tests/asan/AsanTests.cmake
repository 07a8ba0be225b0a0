# One stw_asan_test line per reader of outside files (see cmake/StirwenFolders.cmake).
stw_asan_test(fuzz_txtfile SOURCES tests/asan/TxtFileFuzz.cpp src/store/TxtFile.cpp src/store/MemberFile.cpp USES store)
stw_asan_test(fuzz_container SOURCES tests/asan/ContainerFuzz.cpp tests/tree/TreeTestSupport.cpp src/tree/StamboomContainer.cpp src/tree/StamboomEigenschappen.cpp src/tree/StamboomPaden.cpp src/tree/StamboomResten.cpp USES platform base)
stw_asan_test(fuzz_aantekeningfile SOURCES tests/asan/AantekeningFileFuzz.cpp src/store/AantekeningFile.cpp src/store/AantekeningBoom.cpp USES store)
stw_asan_test(fuzz_gedcom SOURCES tests/asan/GedcomFuzz.cpp src/gedcom/Gedcom.cpp src/gedcom/GedcomReader.cpp src/gedcom/GedcomDates.cpp src/gedcom/GedcomWriter.cpp src/gedcom/Ansel.cpp src/gedcom/GedcomTags.cpp USES base dates)
stw_asan_test(fuzz_gedcom_reader SOURCES tests/asan/GedcomReaderFuzz.cpp src/gedcom/Gedcom.cpp src/gedcom/GedcomReader.cpp src/gedcom/GedcomDates.cpp src/gedcom/Ansel.cpp src/gedcom/GedcomTags.cpp USES base dates)
# The whole import run through the record handlers' services, into a new tree.
stw_asan_test(fuzz_gedcom_import SOURCES tests/asan/GedcomImportFuzz.cpp src/gedcom/Gedcom.cpp src/gedcom/GedcomReader.cpp
  src/gedcom/GedcomDates.cpp src/gedcom/Ansel.cpp src/gedcom/GedcomTags.cpp src/gedcom/GedcomImport.cpp
  src/gedcom/GedcomHandlers.cpp src/gedcom/GedcomPersonen.cpp src/gedcom/GedcomFeiten.cpp
  src/gedcom/GedcomGezinnen.cpp src/gedcom/GedcomKoppelingen.cpp src/gedcom/GedcomImportVerbanden.cpp tests/gedcom/GedcomImportFixture.cpp
  USES platform base dates store settings person tree)
stw_asan_test(fuzz_gridmarkup SOURCES tests/asan/GridMarkupFuzz.cpp src/ui/grid/GridMarkup.cpp USES base)
stw_asan_test(fuzz_extendedfile SOURCES tests/asan/ExtendedFileFuzz.cpp tests/asan/SjabFuzz.cpp
  src/reports/ExtendedFile.cpp src/reports/Sjab.cpp src/reports/SafeNoteMarkup.cpp src/reports/TemplateSets.cpp tests/reports/SjabFixture.cpp
  src/tags/TagTokens.cpp src/tags/TagTable.cpp src/tags/TagRows.cpp
  USES platform base dates person)
# The run's settings copy (user and tree settings).
target_sources(fuzz_extendedfile PRIVATE ${CMAKE_SOURCE_DIR}/src/reports/SjabInstellingen.cpp)
target_link_libraries(fuzz_extendedfile PRIVATE stw_settings stw_tree)
stw_asan_test(fuzz_tagtokens SOURCES tests/asan/TagTokensFuzz.cpp src/tags/TagTokens.cpp src/tags/TagTable.cpp src/tags/TagRows.cpp src/reports/ExtendedFile.cpp USES platform base)
stw_asan_test(fuzz_zip SOURCES tests/asan/ZipFuzz.cpp src/platform/ZipArchief.cpp USES platform)
stw_asan_test(fuzz_plugin SOURCES tests/asan/PluginFuzz.cpp tests/plugins/PakketSupport.cpp src/plugins/Plugin.cpp
  src/plugins/PakketInstallatie.cpp src/base/DescriptionLine.cpp src/platform/ZipArchief.cpp USES platform base)
# The set and variable tables run here too: undefined behaviour in the
# arithmetic at the edges of 32 bits stops them.
stw_asan_test(fuzz_sjabexecutor SOURCES tests/asan/SjabExecutorFuzz.cpp tests/reports/SjabSetTagsTest.cpp src/reports/SjabExecutor.cpp src/reports/Sjab.cpp src/reports/SafeNoteMarkup.cpp src/reports/SjabPersoonTags.cpp src/reports/SjabSetTags.cpp
  src/reports/SjabNummering.cpp src/reports/SjabUitvoerTags.cpp src/reports/SjabExp.cpp src/reports/PagePlacer.cpp tests/reports/StamboomGeneratorFixture.cpp
  src/reports/ExtendedFile.cpp src/reports/TemplateSets.cpp src/tags/TagTokens.cpp src/tags/TagTable.cpp src/tags/TagRows.cpp
  # The family tags, with the hostile notes-tree files of their tests.
  src/reports/SjabFamilieTags.cpp tests/reports/SjabFamilieTagsTest.cpp
  USES platform base dates store settings person tree kinship)
# The control, dialog and date tags of the executor.
target_sources(fuzz_sjabexecutor PRIVATE ${CMAKE_SOURCE_DIR}/src/reports/SjabControleTags.cpp)
# The online-match values of the executor.
target_sources(fuzz_sjabexecutor PRIVATE ${CMAKE_SOURCE_DIR}/src/reports/SjabMatchTags.cpp)
# A report run's media source, on the media objects.
target_sources(fuzz_sjabexecutor PRIVATE ${CMAKE_SOURCE_DIR}/src/reports/SjabMemoBron.cpp)
target_link_libraries(fuzz_sjabexecutor PRIVATE stw_media)
# The settings values (with the run's settings copy) and the photo and material values.
target_sources(fuzz_sjabexecutor PRIVATE ${CMAKE_SOURCE_DIR}/src/reports/SjabInstellingen.cpp
  ${CMAKE_SOURCE_DIR}/src/reports/SjabInstellingTags.cpp ${CMAKE_SOURCE_DIR}/src/reports/SjabMediaTags.cpp)
stw_asan_test(fuzz_safenotemarkup SOURCES tests/asan/SafeNoteMarkupFuzz.cpp src/reports/SafeNoteMarkup.cpp)
# The report interpreter rewrites the raw regions of notes with libxml2.
foreach(fuzz fuzz_extendedfile fuzz_sjabexecutor fuzz_safenotemarkup)
  target_link_libraries(${fuzz} PRIVATE PkgConfig::LIBXML2)
endforeach()
# Condition records of a tree read into their texts through the selection table.
stw_asan_test(fuzz_conditietekst SOURCES tests/asan/ConditieTekstFuzz.cpp src/groups/ConditieTekst.cpp src/groups/SelectieRegel.cpp USES platform base dates store)
# Field rules of damaged or foreign condition records against a small tree.
stw_asan_test(fuzz_selectie SOURCES tests/asan/SelectieFuzz.cpp src/groups/Selectie.cpp src/groups/SelectieVergelijken.cpp
  src/groups/SelectieRun.cpp src/groups/SelectieDiensten.cpp src/groups/SelectieRegel.cpp
  USES platform base dates store settings person tree)
# Member files of older trees: old notes trees, group lists, bookmarks, 8-bit
# text stores carried into current ones, and old records.
stw_asan_test(fuzz_oudeboom SOURCES tests/asan/OudeBoomFuzz.cpp tests/filemaint/OudeBoomFixture.cpp
  src/filemaint/OudeRecords.cpp src/filemaint/OudeLijsten.cpp src/store/AantekeningFile.cpp src/store/AantekeningBoom.cpp
  src/store/TxtFile.cpp src/store/MemberFile.cpp USES store)
# Replies of the online services through the envelope and the JSON readers.
# JPEG headers and pictures, damaged, cut off and hostile, through the JPEG unit.
stw_asan_test(fuzz_jpeg SOURCES tests/asan/JpegFuzz.cpp src/platform/Jpeg.cpp USES platform)
target_link_libraries(fuzz_jpeg PRIVATE JPEG::JPEG)
stw_asan_test(fuzz_quarnantwoord SOURCES tests/asan/QuarnAntwoordFuzz.cpp src/online/QuarnAntwoord.cpp src/online/OnlineRedactie.cpp USES base dates store)
# Journals of the online-search queue, damaged, cut and sealed again.
stw_asan_test(fuzz_zoekwachtrijjournaal SOURCES tests/asan/ZoekwachtrijJournalFuzz.cpp src/online/ZoekwachtrijJournal.cpp
  src/online/DocumentBlokken.cpp USES dates)
target_link_libraries(fuzz_zoekwachtrijjournaal PRIVATE ZLIB::ZLIB)
# Request documents sharing large blocks: each text's bytes, its copies and
# its growth after the others are gone.
stw_asan_test(asan_documentblokken SOURCES tests/online/DocumentBlokkenTest.cpp src/online/DocumentBlokken.cpp
  USES base)
# The online worker and its HTTP client against hostile loopback servers, under
# ThreadSanitizer (the worker, the client, the thread class and the servers).
stw_tsan_test(tsan_quarn SOURCES tests/online/QuarnTest.cpp src/online/Quarn.cpp src/online/OnlineRedactie.cpp
  src/online/QuarnAntwoord.cpp src/platform/HttpClient.cpp src/platform/StwThread.cpp
  tests/support/LoopbackHttpServer.cpp tests/support/OnlineServiceStub.cpp USES online)
# The same worker and client under AddressSanitizer: a body without end, cut replies.
stw_asan_test(asan_quarn SOURCES tests/online/QuarnTest.cpp src/online/Quarn.cpp src/online/OnlineRedactie.cpp
  src/online/QuarnAntwoord.cpp src/platform/HttpClient.cpp tests/support/LoopbackHttpServer.cpp
  tests/support/OnlineServiceStub.cpp USES online)
# The worker's controller: its stop, the cut-off at tree close and the wait at
# the end of the program, under both sanitizers.
stw_tsan_test(tsan_threadquarn SOURCES tests/online/ThreadQuarnTest.cpp src/online/ThreadQuarn.cpp src/online/Quarn.cpp
  src/online/OnlineRedactie.cpp src/online/QuarnAntwoord.cpp src/platform/HttpClient.cpp src/platform/StwThread.cpp
  tests/support/LoopbackHttpServer.cpp tests/support/OnlineServiceStub.cpp USES online)
stw_asan_test(asan_threadquarn SOURCES tests/online/ThreadQuarnTest.cpp src/online/ThreadQuarn.cpp src/online/Quarn.cpp
  src/online/OnlineRedactie.cpp src/online/QuarnAntwoord.cpp src/platform/HttpClient.cpp src/platform/StwThread.cpp
  tests/support/LoopbackHttpServer.cpp tests/support/OnlineServiceStub.cpp USES online)
# Working through the online-search queue against the stub: the completions on
# the main thread beside the workers, under both sanitizers.
stw_tsan_test(tsan_onlineverwerking SOURCES tests/online/OnlineVerwerkingTest.cpp src/online/OnlineVerwerking.cpp
  src/online/ThreadQuarn.cpp src/online/Quarn.cpp src/online/OnlineRedactie.cpp src/online/QuarnAntwoord.cpp
  src/platform/HttpClient.cpp src/platform/StwThread.cpp tests/support/LoopbackHttpServer.cpp
  tests/support/OnlineServiceStub.cpp USES online testsupport_tree)
stw_asan_test(asan_onlineverwerking SOURCES tests/online/OnlineVerwerkingTest.cpp src/online/OnlineVerwerking.cpp
  src/online/ThreadQuarn.cpp src/online/Quarn.cpp src/online/OnlineRedactie.cpp src/online/QuarnAntwoord.cpp
  src/platform/HttpClient.cpp src/platform/StwThread.cpp tests/support/LoopbackHttpServer.cpp
  tests/support/OnlineServiceStub.cpp USES online testsupport_tree)
# A long list offered to the online-search queue: the persons read on threads
# beside the main thread, decided and queued there, under ThreadSanitizer (the
# queue, the request documents, the names, the thread class the opening's
# workers use, the copies of the relation index and relation events and the
# kept texts the threads read from, and the privacy table; the tree's other
# readers are linked as usual).
stw_tsan_test(tsan_zoekwachtrijlijst SOURCES tests/online/ZoekwachtrijLijstTest.cpp src/online/Zoekwachtrij.cpp
  src/online/ZoekwachtrijSchrijven.cpp src/online/ZoekwachtrijAanbod.cpp
  src/online/MatchingRequestJson.cpp src/online/MatchNames.cpp src/online/DocumentBlokken.cpp
  src/platform/StwThread.cpp src/tree/RelatiesMomentopname.cpp src/tree/HuwelijkenMomentopname.cpp
  src/tree/TekstenOnthouden.cpp src/base/nsStirwen.cpp USES online testsupport_tree)
# The queue's journal written in streamed blocks (digests on helpers, blocks on
# a writer thread) and read back through its window (the documents' CRCs on
# helpers), under ThreadSanitizer.
stw_tsan_test(tsan_zoekwachtrijjournaal SOURCES tests/online/ZoekwachtrijJournalTest.cpp
  src/online/ZoekwachtrijJournal.cpp src/online/Zoekwachtrij.cpp src/online/ZoekwachtrijSchrijven.cpp
  src/online/ZoekwachtrijAanbod.cpp src/online/DocumentBlokken.cpp
  USES online testsupport_tree)
# The clean-up worker beside the main thread: its counters, stop, log queue and
# the store's refusal of other threads while it runs, under ThreadSanitizer.
stw_tsan_test(tsan_bestandherstel SOURCES tests/filemaint/BestandherstelTest.cpp src/filemaint/Bestandherstel.cpp
  src/filemaint/OnderhoudMarkering.cpp src/platform/StwThread.cpp src/store/StoreGuard.cpp
  USES filemaint testsupport_tree)
# Unpacking a package: entries inflate on threads of their own beside the
# thread that names, creates and reports them, under ThreadSanitizer.
stw_tsan_test(tsan_pakketinstallatie SOURCES tests/plugins/PakketInstallatieTest.cpp tests/plugins/PakketSupport.cpp
  src/plugins/PakketInstallatie.cpp src/platform/ZipArchief.cpp USES plugins)
# The readers of the open tree beside the main thread: the groups window's sort
# and the groups page's worker stopped by the close, the end of the program,
# another tree and the tree's mode switch (a kinship selection, a GEDCOM import
# into the open tree, the repair), the side windows that go with the tree, and
# the group-members race of the
# person window, under ThreadSanitizer (the workers, their order, the registry
# of readers and the thread class).
stw_tsan_test(tsan_boomlezers SOURCES tests/mainwindow/BoomLezersTest.cpp tests/mainwindow/GroepLedenRaceTest.cpp
  src/groups/PersonenInGroep.cpp src/groups/PersoonOrde.cpp src/tree/BoomLezers.cpp src/platform/StwThread.cpp
  USES mainwindow testsupport_settings testsupport_store testsupport_tree testsupport_gedcom testsupport_plugins)
