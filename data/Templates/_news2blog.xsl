<?xml version="1.0" encoding="UTF-8"?>
<!-- _news2blog.xsl: a new weblog post made from an item: a link to the item, its text quoted,
     and the channel it comes from. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:qs="http://quillstream.org/content/1.0/" exclude-result-prefixes="qs">
  <xsl:output method="html" encoding="UTF-8" indent="no"/>
  <xsl:template match="/">
    <xsl:for-each select="content/channel/item">
      <p><a href="{link}"><xsl:value-of select="title"/></a></p>
      <blockquote><xsl:value-of select="description" disable-output-escaping="yes"/></blockquote>
      <p>(via <a href="{../link}"><xsl:value-of select="../title"/></a>)</p>
    </xsl:for-each>
  </xsl:template>
</xsl:stylesheet>
