<?xml version="1.0" encoding="UTF-8"?>
<!-- _clipbrd.xsl: an item as it is copied to the clipboard (the program turns the HTML into
     plain text): title, address, date and author, then the text. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:qs="http://quillstream.org/content/1.0/" exclude-result-prefixes="qs">
  <xsl:output method="html" encoding="UTF-8" indent="no"/>
  <xsl:template match="/">
    <xsl:for-each select="content/channel/item">
      <html><body>
        <p><b><xsl:value-of select="title"/></b></p>
        <xsl:if test="normalize-space(link)"><p><xsl:value-of select="link"/></p></xsl:if>
        <p><xsl:value-of select="qs:date_created/medium"/>
          <xsl:if test="qs:author/name[normalize-space()]"> - <xsl:value-of select="qs:author/name"/></xsl:if>
        </p>
        <div><xsl:value-of select="description" disable-output-escaping="yes"/></div>
      </body></html>
    </xsl:for-each>
  </xsl:template>
</xsl:stylesheet>
