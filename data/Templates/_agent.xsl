<?xml version="1.0" encoding="UTF-8"?>
<!-- _agent.xsl: what the speaking agent says of an item: the channel, the title and the text
     (the program reads the HTML as plain text). -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:qs="http://quillstream.org/content/1.0/" exclude-result-prefixes="qs">
  <xsl:output method="html" encoding="UTF-8" indent="no"/>
  <xsl:template match="/">
    <xsl:for-each select="content/channel/item">
      <html><body>
        <p><xsl:value-of select="../title"/>.</p>
        <p><xsl:value-of select="title"/>.</p>
        <div><xsl:value-of select="description" disable-output-escaping="yes"/></div>
      </body></html>
    </xsl:for-each>
  </xsl:template>
</xsl:stylesheet>
