list(APPEND ORVO_CORE_SOURCES
  promo/PromotionContent.cpp promo/PromotionContent.h)
list(APPEND ORVO_UI_SOURCES
  promo/PromotionTile.cpp promo/PromotionTile.h
  promo/RoundedPicture.cpp promo/RoundedPicture.h)
list(APPEND ORVO_QML_FILES
  promo/BuiltInPromotionTile.qml
  promo/PanelPromotionTile.qml
  promo/PromotionCard.qml
  promo/PromotionTileView.qml)
