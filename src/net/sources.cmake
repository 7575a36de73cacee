list(APPEND ORVO_CORE_SOURCES
  net/Failure.h
  net/HostOrigin.cpp net/HostOrigin.h
  net/HttpTransport.cpp net/HttpTransport.h)
