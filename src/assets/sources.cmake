# The artwork is drawn by make_artwork.cpp (not built; see its first lines).
list(APPEND ORVO_UI_RESOURCES
  assets/doramas-promo.png
  assets/logo.png)
