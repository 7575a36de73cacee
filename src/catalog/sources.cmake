list(APPEND ORVO_CORE_SOURCES
  catalog/AccountServers.cpp catalog/AccountServers.h
  catalog/AdultCategory.cpp catalog/AdultCategory.h
  catalog/ArchiveInfo.cpp catalog/ArchiveInfo.h
  catalog/CatalogBatch.h
  catalog/CatalogItem.cpp catalog/CatalogItem.h
  catalog/ChannelNumbers.cpp catalog/ChannelNumbers.h
  catalog/CatalogService.cpp catalog/CatalogService.h
  catalog/CatchupAddress.cpp catalog/CatchupAddress.h
  catalog/Episodes.cpp catalog/Episodes.h
  catalog/FailureKind.cpp catalog/FailureKind.h
  catalog/JsonNumber.cpp catalog/JsonNumber.h
  catalog/M3uParser.cpp catalog/M3uParser.h catalog/M3uPieces.cpp catalog/M3uPieces.h catalog/NameSlots.h
  catalog/OffLoop.h
  catalog/PlaylistEntry.cpp catalog/PlaylistEntry.h
  catalog/RadioRule.cpp catalog/RadioRule.h
  catalog/StreamAddress.cpp catalog/StreamAddress.h
  catalog/TextDecoding.cpp catalog/TextDecoding.h
  catalog/TitleSearch.cpp catalog/TitleSearch.h
  catalog/XtreamCatalog.cpp catalog/XtreamCatalog.h)

# The JSON reader picks its instruction set when it is compiled: give the files that read large
# answers SSE4.2 and PCLMUL on x86-64 (every PC that runs the program has them; ARM has NEON).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|amd64")
  set_source_files_properties(catalog/XtreamCatalog.cpp catalog/Episodes.cpp
    PROPERTIES COMPILE_OPTIONS "-msse4.2;-mpclmul")
endif()
