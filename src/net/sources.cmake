list(APPEND ORVO_CORE_SOURCES net/Failure.h net/HttpTransport.h net/HttpTransport.cpp)
