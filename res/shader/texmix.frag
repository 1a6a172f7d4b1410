#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    vec4 c = texture2D(u_texture, v_texCoord);
    gl_FragColor = vec4(mix(c.rgb, v_fragmentColor.rgb, v_fragmentColor.a), c.a);
}
