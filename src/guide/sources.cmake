# Files of this folder: see src/CMakeLists.txt.
list(APPEND ORVO_CORE_SOURCES
  guide/ClockText.cpp guide/ClockText.h
  guide/GuideBatch.h
  guide/GuideBody.cpp guide/GuideBody.h
  guide/GuideProgramme.cpp guide/GuideProgramme.h
  guide/GzipInflate.cpp guide/GzipInflate.h
  guide/XmltvReader.cpp guide/XmltvReader.h
  guide/XmltvTime.cpp guide/XmltvTime.h)
