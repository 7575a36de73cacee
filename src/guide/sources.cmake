# Files of this folder: see src/CMakeLists.txt.
list(APPEND ORVO_CORE_SOURCES
  guide/ClockText.cpp guide/ClockText.h
  guide/GuideAddress.cpp guide/GuideAddress.h
  guide/GuideBatch.h
  guide/GuideBody.cpp guide/GuideBody.h
  guide/GuideLoader.cpp guide/GuideLoader.h
  guide/GuideProgramme.cpp guide/GuideProgramme.h
  guide/GzipInflate.cpp guide/GzipInflate.h
  guide/ArchiveProgrammes.cpp guide/ArchiveProgrammes.h
  guide/NowNext.cpp guide/NowNext.h
  guide/ShortEpg.cpp guide/ShortEpg.h
  guide/XmltvReader.cpp guide/XmltvReader.h
  guide/XmltvScanner.cpp guide/XmltvScanner.h guide/XmltvScannerStates.cpp
  guide/XmltvTime.cpp guide/XmltvTime.h)
list(APPEND ORVO_CORE_SOURCES
  guide/GuideSearchIndex.cpp guide/GuideSearchIndex.h)
list(APPEND ORVO_UI_SOURCES
  guide/GuideProgrammeModel.cpp guide/GuideProgrammeModel.h
  guide/GuideScreen.cpp guide/GuideScreen.h
  guide/GuideScreenArchive.cpp guide/GuideScreenArchive.h)
list(APPEND ORVO_QML_FILES
  guide/GuideScreenView.qml
  guide/VectorIcon.qml)
